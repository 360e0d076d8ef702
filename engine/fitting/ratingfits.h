#pragma once
// Rating polynomials fitted from measured rating points.
//
// For series whose performance is given as rating points (table Data), the
// engine fits the 10-term rating polynomial to the points of the current
// series group (appState().Serial_Type) and refrigerant before each rating:
//
//  - FitPolynomialsFixedSpeed: all points of the group and refrigerant whose
//    Flag is "G" (refrigerant records "99", "145", "146", "220") or "0";
//    power and capacity carry the factor Hz60Const when the supply is not
//    50 Hz.
//  - FitPolynomialsPerSpeed: at every (TE, TC) of the points at the lowest
//    speed, power and capacity are interpolated linearly in speed to CurRPM;
//    the polynomials are fitted to those points.
//  - FitPolynomialsAtSpeed(Rpm): the points at the speed Rpm, or points
//    interpolated between the two neighbouring speeds, the capacity then
//    corrected to the entered superheat and subcooling.
//
// Each leaves ratingState().PowerCoeffs (power input, W) and CapacityCoeffs
// (cooling capacity, W), functions of TE and TC in °C. Before reading the
// points each routine re-reads part of the rating inputs from the rating
// form (supply, suction, liquid and discharge entries, unrounded), locates
// the refrigerant chosen in ComboRefrigerant in tbRef_Kind, opens its
// property tables, sets RefTableNo, RefK_Value, RefRatingSC, RefRatingSH and
// the envelope bounds RangeTEMin .. RangeTCMax. The model's P_Times and
// Q_Times are read from the current row of tbModel.
//
// Call them after ReadPerformanceInputs. They show no message: a failure
// (refrigerant not in the table, property tables missing, no or too few
// rating points, a speed outside the rated speeds, rating points missing at
// a speed the interpolation needs, a zero enthalpy difference, a system the
// points do not determine, a database error) is returned with a text for
// the caller to show, and both coefficient sets are then cleared so that no
// earlier fit is used by mistake.
//
// The per-point cycle values the fits work out are their own: the rating
// state's inputs (CondPressure, Subcooling, ...) keep the values the
// prologue gives them.
#include "engine/base/ratingstate.h"

RunStatus FitPolynomialsFixedSpeed();
RunStatus FitPolynomialsPerSpeed();
RunStatus FitPolynomialsAtSpeed(int Rpm);

// Fewest rating points a fit accepts (the polynomial has ten terms).
inline constexpr int kMinRatingPoints = 10;
