#pragma once
// Rating of one operating point for the KJ family (series groups 3, 33, 34
// and 35): centrifugal compressors with two inlet guide vanes (IGV1, IGV2,
// openings in %) and an economizer that is a flash tank or a subcooler.
//
// Nothing is fitted from rating points. Capacity "Q" and power "P" come from
// the stored polynomials of DataNEW at the guide-vane steps that bracket the
// opening, interpolated linearly:
//  - groups 3 and 33: 15-term sets (EvalPoly15) per IGV1 step. The opening is
//    taken in whole per cent (n, truncated): 5 < n < 10 lies between the
//    steps 5 and 10, any other n between the tens around it (n of 1 .. 5
//    between 0 and 10); the interpolation is at n, so an entry of 30.5 is
//    the step 30 itself and 37.9 lies between 30 and 40 at 37. Each step is
//    looked up by its own text ("30"), never by the entry's ("30.5").
//  - groups 34 and 35: 35-term sets (EvalPoly35) per IGV2 step, the steps
//    being 0, 10, 20, .. 100 %, interpolated at the opening as entered (35.5
//    between 30 and 40 at 35.5; 39.5 between 30 and 40, never from the pair
//    above it); the EditRPM entry is the speed value of the polynomial
//    (divided by 1.2 for group 34 on a 60 Hz supply).
// An opening outside 0 .. 100 %, or a step the table holds no polynomial
// for, stops the run with a message instead of extrapolating or
// interpolating towards a missing row.
//
// From power and capacity the run derives the power factor (a fraction, not
// a percentage: the KJ motor current is P x 1000 / V / PF / 1.732), the
// intermediate (economizer) pressure, the flash-tank mass flows, the
// liquid-temperature window, the economizer outlet of the chosen mode, the
// capacities, the isentropic and volumetric efficiencies, the oil and
// motor-cooling figures and the ten texts of a performance-table cell (the
// tenth a fixed text, "15.4~19.2" in SI and "52.5~65.5" in Imperial).
#include "engine/base/ratingstate.h"

#include <QString>

#include <optional>

// The two stored guide-vane steps (%) used for an opening: lower <= opening
// <= upper; lower == upper when the opening lies on a step.
struct GuideVaneSteps {
    int lower = 0;
    int upper = 0;
    bool onStep() const { return lower == upper; }
    bool operator==(const GuideVaneSteps&) const = default;
};

// Steps of the first guide vane (groups 3 and 33) for the opening in whole
// per cent n = Trunc(opening): (5, 10) when 5 < n < 10, else the tens around
// n (on a step when n is a multiple of ten). Interpolate at Igv1Position.
// Nothing for an opening outside 0 .. 100 % (or not finite).
std::optional<GuideVaneSteps> Igv1Steps(double opening);
// Where the first vane's steps are interpolated: the opening truncated to a
// whole per cent.
double Igv1Position(double opening);
// Steps of the second guide vane (groups 34 and 35): 0, 10, 20, .. 100.
std::optional<GuideVaneSteps> Igv2Steps(double opening);

// Linear interpolation between the values at the two steps, at the opening;
// the value at the lower step when the opening lies on a step.
double InterpolateGuideVane(const GuideVaneSteps& steps, double opening, double atLower, double atUpper);

// Power factor (fraction) at the load ratio x = power / reference power:
// 1.355 x^5 - 5.843 x^4 + 10.06 x^3 - 8.846 x^2 + 4.101 x + 0.066.
double KJPowerFactorCurve(double x);

// The texts of the liquid-temperature window, with the limit (°C) written in
// the shortest general form; English for the suffixes "_eng" and "_GB", the
// Chinese text for every other suffix (appState().LangSuffix).
QString kjLiquidTooLowMessage(double limit);
QString kjLiquidTooHighMessage(double limit);

// The run. Reads the current records of tbRef_Kind and tbModel, the rating
// state filled by ReadPerformanceInputs (WorkTE, WorkTC, CurRPM, CurRPM2,
// PartLoad, EcoFlag, SupplyHz, SupplyVolt, CondPressure, CondBubbleTemp,
// SuctionGasEntry, RefK_Value), appState() (Serial_Type, UnitSystem,
// LangSuffix, ST_Superheat_Suction, CT_SubCooling, ST_LItoMotorCapacity,
// ST_OilVolumeFlow, ST_OilCoolerCapacity, ST_OilCoolerOut) and the rating
// form's EditRPM, ComboEcoMode, EditUsefulSH2, EditSuctionSH2_KJM and
// chkIsEconomiser. Model fields: KJ_Pr1, Pm_A, Pm_B, Pm_C (intermediate
// pressure), ECOPower_A (power factor of group 35), ECOPower_B / PF_m
// (reference power at 50 Hz for TE <= 13 / above), ECOPower_C / PF_s (at
// other frequencies), Std_50Hz_Volume (swept volume, m³/h).
//
// Leaves tbModel filtered to the model. Writes the rating state, the last
// point's figures of appState() (PointPower, PointCapacity, PointCurrent,
// PointMassFlow) and TableCellResults [1] .. [10]; in the "Flash tank" mode
// the rating form's EditSuctionSH2_KJM shows "Auto". The figures the family
// does not work out are set to 0 at the start of every run: CalcDischTemp
// (the results show the fixed range "60~65" / "140~149" instead),
// InjectionExtraPower, OilInjectionFlow and OilInjectionFlowUsed (no chamber
// injection), so no value of a rating of another series is shown with it.
//
// Result:
//  - success: the results are complete;
//  - failure with an empty message: the liquid temperature lies outside its
//    window; the routine has shown the message itself (also in table mode:
//    the window does not look at SilentMode). Power, capacity, pressures and
//    the flash-tank flows stay as computed, the later results keep those of
//    the previous run;
//  - failure with a message: no rating form, refrigerant or model record, an
//    entry that is not a number, an opening outside 0 .. 100 %, a missing
//    stored polynomial, a power or capacity of 0 or less from the stored
//    polynomials (a point beyond the model's data), a zero reference power, a state the property tables
//    do not give, or a division by zero. The caller shows the message.
// On every failure TableCellResults are empty, so a table cell never shows
// the figures of the cell before it.
RunStatus CalcPerformanceKJ();
