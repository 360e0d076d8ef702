#pragma once
// The discharge gas temperature search shared by every calculation routine.
//
// Given the target enthalpy of the discharge gas (kcal/kg), the search walks
// the temperature at the condensing pressure on a fixed grid:
//   T := WorkTC + 5; while h(T) <= target: T += 5;
//   then T -= 1 at least once and again while h(T) >= target;
//   then T += 0.1 at least once and again while h(T) <= target.
// The result is the first tenth of a kelvin whose enthalpy exceeds the
// target; the point 0.1 K below it has an enthalpy of at most the target.
// Temperatures are formed from whole step counts (start + 5k - m + 0.1j), so
// the result lies exactly on that grid, without drift from repeated sums.
//
// h(T) is the vapour enthalpy at (P, T) (CalcGuard::vapourH: the saturated
// vapour on or inside the saturation line). Each stage has a bound on its
// number of steps; a target that is not finite, a state the property tables
// do not give, or a stage that reaches its bound stops the search with a
// failure whose message the caller shows.
#include "engine/base/ratingstate.h"
#include "engine/calculation/calccommon.h"

struct DischargeSearchResult {
    double temperature = 0;  // °C
    double enthalpy = 0;     // h at the result, kcal/kg
    int up5 = 0;             // steps of +5 K (k)
    int down1 = 0;           // steps of -1 K (m >= 1)
    int up01 = 0;            // steps of +0.1 K (j >= 1)
};

// Bounds of the three stages (a discharge temperature more than 500 K above
// the start is no longer a state of these compressors).
inline constexpr int kDischargeMaxUp5 = 100;
inline constexpr int kDischargeMaxDown1 = 200;
inline constexpr int kDischargeMaxUp01 = 200;

// The search at pressure P (kgf/cm² abs) from startTemp.
RunStatus SearchDischargeTemperature(double P, double startTemp, double targetEnthalpy, DischargeSearchResult& result);

// The calculations' search: at ratingState().CondPressure from WorkTC + 5.
// On success sets CalcDischTemp and DischEnthalpy; on failure leaves both as
// they were.
RunStatus CalcDischargeTemperature(double targetEnthalpy);

// The plain cycle of the rated flow MainMassFlow, and its discharge:
// CoolingCapacity and UsefulCapacity (W) from LiquidEnthalpy, TotalMassFlow
// := MainMassFlow, the single-stage efficiency over PowerInput, then the
// discharge search for SuctionEnthalpy + PowerInput x 860 / TotalMassFlow.
RunStatus PlainCycleAndDischarge(CalcGuard& g);
