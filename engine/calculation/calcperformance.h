#pragma once
// One rated operating point of the screw compressors of the series groups
// 0, 1, 4, 5, 8, 9, 13 and 14 (fixed speed, variable frequency and variable
// speed, with or without economizer).
//
// CalcPerformance runs after ReadPerformanceInputs and the fit of the
// series' polynomials. In order:
//  - the model's globals through the rating form's ComboCompTypeChange, then
//    CurRefNo and CurModelNo from the current tbRef_Kind and tbModel rows;
//  - power and capacity at full load: the Vi change's corrected values, the
//    stored polynomials at 50 (refrigerant kinds with stored sets, series
//    2), the stored polynomials interpolated in speed (series 93..97, see
//    SpeedBandOf; SupplyHz then holds the speed), or the fitted sets;
//  - the part-load capacity and power, the motor efficiency;
//  - the suction, rating, liquid and useful states, pressure ratio, ideal
//    Vi and its band value (ViBandValue);
//  - the economizer branch (CalcEcoOperatingPoint, or the stored economizer
//    polynomials of refrigerant kinds "100" and "186") or the plain branch,
//    each ending with the discharge temperature (CalcDischargeTemperature);
//  - motor cooling by liquid injection, chamber injection, oil cooler,
//    volumetric and isentropic efficiency, heat rejection, power factor,
//    motor current, the last point's figures (appState().Point*) and the ten
//    TableCellResults.
//
// Result: success when the point was rated. A failure stops the rating:
//  - with an empty message after the economizer point refused the liquid
//    temperature (it has told the user itself, or stayed silent in
//    SilentMode);
//  - with a message the caller shows: no rating form, a speed entry that is
//    not an integer, a zero divisor (power, mass flow, enthalpy difference,
//    supply voltage or frequency, oil constants, a discharge entry of 40 deg C
//    with the oil cooler outlet held at 40), a state the property tables do
//    not give, or a search that found nothing.
// After a failure the rating state is partly updated and the table cells
// are not written.
#include "engine/base/ratingstate.h"

#include <QString>

#include <optional>

RunStatus CalcPerformance();

// ---- Rules of the calculation, also used by the tests ---------------------

// Speed band (low, high] of the stored-polynomial series 93..97 that holds
// the speed (Hz or rpm): low 0 below the first bound; above the top band the
// series' fixed low bound and high 0. Empty for another series.
struct SpeedBand {
    int low = 0;
    int high = 0;
};
std::optional<SpeedBand> SpeedBandOf(int serialNo, const QString& refNo, int speed);

// The value of the Vi band table for the series and the ideal Vi, with the
// overrides after it (2.2 becomes 2.6 for refrigerant table 3; groups 8 and
// 2 always 3.5). Series 93, 94, 96 and 97 give the codes 100, 200, 300.
double ViBandValue(int serialType, int serialNo, int refTableNo, double idealVi);

// The model's power-factor curve (PF_X of the rating state) at x, lowered by
// 2 when `lowerBy2`, held within 70 and 95 (%). A curve that gives no finite
// value throws DatabaseError naming the model the model table stands on
// (RequireFinitePowerFactorCurve).
double PowerFactorOfCurve(double x, bool lowerBy2);

// Motor heat taken by the liquid injection (W): (1 - e) x power (kW) x 1000,
// scaled within HeatLoss_TempStart < Td < HeatLoss_TempEnd by the ramp of
// the settings; never below 0.
double MotorHeatLoss(double motorEfficiency, double powerKW, double dischTemp);

// Ten texts of one table cell (FillTableCellResults). `stored` selects the
// Imperial rules of the stored-polynomial economizer and part-load
// calculation (capacity without the economizer's share, total flow as the
// suction flow, liquid temperature empty, all without economizer).
void FillPerformanceTableCells(bool economizer, bool stored = false);
