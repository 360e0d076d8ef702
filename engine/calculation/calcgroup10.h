#pragma once
// Rating of one operating point for the series groups 10 and 12: screw
// compressors whose capacity "Q", power "P", economizer gas volume flow "V",
// economizer pressure "Pm" and oil volume flow "Vo" are all stored
// polynomials of DataNEW (EvalPoly15Pm), at the speed "50" or, for the
// variable-speed series 105 to 107 and 122, interpolated between the stored
// 10 Hz steps.
//
// The cycle is always worked out with the economizer gas; without the
// economizer box its share is taken off the capacity and the power
// afterwards.
//
// Units of the stored rows: "P" in W and "Q" in W (read as kW), "V" and "Vo"
// in m³/h (× 1000), "Pm" in bar absolute (× 1000): EvalPoly15Pm turns it
// into kgf/cm² absolute, the engine's pressure unit, so a stored economizer
// pressure is compared with the evaporating and condensing pressures in the
// same unit.
#include "engine/base/ratingstate.h"

// Reads the current refrigerant (tbRef_Kind) and model (tbModel) records,
// the rating state filled by ReadPerformanceInputs and the rating form's
// EditRPM (variable-speed series), chkIsEconomiser and ComboRefrigerant;
// leaves tbModel filtered to the model. Writes the rating state, the last
// point's figures of appState() (PointPower, PointCapacity, PointCurrent,
// PointMassFlow, PointPF) and TableCellResults [1] .. [10].
//
// Fails (with the text to show, and TableCellResults left empty) when there
// is no rating form, refrigerant or model record, when the speed entry of a
// variable-speed series is not an integer, when the stored "P" or "Q"
// polynomial is missing, when the property tables give no state the cycle
// needs, when a division would divide by zero, or when the discharge
// temperature search finds no temperature.
RunStatus CalcPerformanceGroup10();

// The variable-speed series of the group (speed in Hz from EditRPM, stored
// rows per 10 Hz): SerialNo 105 to 107 and 122.
bool IsGroup10VariableSpeed(int serialNo);
// The lowest oil cooler outlet temperature (°C): 65 for SerialNo 102 and
// 103, 40 otherwise.
double Group10OilOutletFloor(int serialNo);
