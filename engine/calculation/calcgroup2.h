#pragma once
// Rating of one operating point for the series groups 2 and 15: screw
// compressors whose capacity "Q" and power "P" are stored polynomials of
// DataNEW (EvalPoly15 at the speed "50"), with the economizer point of
// engine/calculation/ecopoint.h, chamber liquid injection and oil cooling.
//
// The two routines are one calculation. They differ only in the economizer
// key of the stored rows: group 2 reads the rows of EcoFlag ("1" with the
// economizer box checked), group 15 always the rows without economizer
// ("0"), even when the box is checked and the cycle runs with the
// economizer.
//
// Each reads the rating state filled by ReadPerformanceInputs, the current
// refrigerant (tbRef_Kind) and model (tbModel) records as the rating form
// left them (nothing is repositioned), the settings working variables and
// the rating form's chkIsEconomiser and ComboEcoKind. Writes the rating
// state, the last point's figures of appState() (PointPower .. PointPF) and
// TableCellResults [1] .. [10].
//
// Result:
//  - success: the point was computed;
//  - failure with an empty message: the economizer point refused the liquid
//    temperature and has shown its message itself (nothing in silent mode);
//    the rating stops;
//  - failure with a message, for the caller to show: no rating form,
//    refrigerant or model record, the economizer box checked with no kind of
//    liquid injection chosen, no stored "P" or "Q" row, a state the
//    property tables do not give, a division by zero, or a discharge
//    temperature search that finds nothing.
// After a failure TableCellResults are empty.
#include "engine/base/ratingstate.h"

#include <optional>

RunStatus CalcPerformanceGroup2();
RunStatus CalcPerformanceGroup15();

// Built-in volume ratio of these series from the ideal one: rounded to one
// decimal (halves to the even tenth: 3.25 -> 3.2, 3.75 -> 3.8), then raised
// to the model's JZ_Vi_Lo and lowered to its JZ_Vi_Hi. An empty limit field
// (nothing) sets no limit.
double Group2BuiltInVi(double idealVi, std::optional<double> viLo, std::optional<double> viHi);

// Discharge temperature (°C) above which the economizer branch injects
// liquid into the compression chamber (item 0 of ComboEcoKind).
inline constexpr double kGroup2ChamberInjectionTemp = 90.0;
