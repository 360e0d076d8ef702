#pragma once
// One rated operating point of the compressors whose performance is stored
// as polynomial sets per economizer and part load (DataNEW, EvalPoly15):
// the series 2, 8, 9, 14, 15 and 22, the groups 0, 1, 8, 9 and 14 with the
// refrigerant kind "212", and the group-13 series 131 and 132.
//
// CalcPerformanceEcoPartLoad runs after ReadPerformanceInputs with the
// refrigerant and model rows current (the fitted sets are not used). It
// reads power "P", capacity "Q" (or "Pte"/"Qte" without economizer for the
// series 14, 15 and the kind "212" above -15 deg C), the economizer gas
// volume flow "Vc" and the intermediate pressure "Pm", works the cycle
// (economizer side, liquid outlet temperature, capacities and mass flows),
// searches the discharge temperature (CalcDischargeTemperature), applies
// the liquid-injection and oil-cooling models, sets the last point's figures
// (appState().Point*) and fills the ten TableCellResults. The cycle works
// with the rating data's subcooling; a rated point leaves the entered one
// in Subcooling (unless the liquid is "Auto"), which the limit check reads.
//
// Result: success when the point was rated; otherwise a failure with the
// message the caller shows (no rating form, a series without stored sets,
// no intermediate pressure stored for the model, a zero divisor, a state
// the property tables do not give, a search that found nothing). The run
// shows no message itself. After a failure the table cells are not written.
//
// The power factor is the standard one (StdPowerFactorPercent of StdPF), so
// that the current comes out in amperes whichever scale the setting has.
#include "engine/base/ratingstate.h"

#include <QString>

#include <optional>

RunStatus CalcPerformanceEcoPartLoad();

// Whether a model key lies in one of the text ranges whose intermediate
// pressure is worked out from the model's volume ratio instead of "Pm"
// ("2359".."2361", "2362".."2364", "2369".."2371", "2999".."3001", compared
// as texts, bounds included).
bool EcoPressureFromVolumeRatio(const QString& modelNo);

// The built-in volume ratio of the stored-polynomial series: 3.5 for the
// series 2 and 9; otherwise by band of the ideal Vi (<= 2.4: 2.2, <= 2.8:
// 2.6, <= 3.25: 3.0, <= 4.15: 3.5, above: 4.8).
double StoredSeriesVi(int serialNo, double idealVi);

// Motor heat taken by the liquid injection of these series (W): the
// ramp of the heat-loss settings over the discharge temperature, held at 0
// below its start. Nothing when the ramp's start and end temperatures are
// equal.
std::optional<double> StoredSeriesMotorHeat(double motorEfficiency, double powerKW, double dischTemp);
