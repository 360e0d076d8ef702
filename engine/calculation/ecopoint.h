#pragma once
// Operating point of a screw compressor with an economizer (an intermediate
// injection port fed from a subcooler).
//
// CalcEcoOperatingPoint works out, from the suction-side state and the
// model's polynomial capacity and power that the calling calculation has
// prepared in ratingState(), the economizer pressure and saturation, the
// liquid temperature, the main and economizer mass flows, the cooling and
// economizer capacities, the shaft power of the two compression stages and
// the discharge gas temperature (CalcDischargeTemperature).
//
// Reads (rating state): WorkTE, WorkTC, EvapPressure, CondPressure,
// CondBubbleTemp, Subcooling, LiquidEntry, AutoLiquidFlag, SubcoolingMode,
// RefRatingSC, RefK_Value, ModelV_Ratio, ActiveP_Const, PolyCapacity (kW),
// PowerInput (kW), CurRefNo, CurModelNo, SilentMode and the suction states
// SuctionEnthalpy, UsefulSuctionEnthalpy, RatingSuctionEnthalpy,
// RatingLiquidEnthalpy, RatingSpecVolume, SuctionSpecVolume, SuctionEntropy.
// Settings (appState()): ECO_SH, ECO_Load_Sucool, ECO_Isentropic_Factor,
// Stage_2; SerialNo, Serial_Type, ViCorrectionActive, LangName, UnitSystem.
// The current row of DMAllData().tbModel: ModelNo, Pm_A, Pm_B, Pm_C.
//
// Writes: AutoLiquidTemp, CurModelNoInt, EcoPressure, SatEcoTemp, EcoH1,
// EcoH2, EcoS2, EcoGasEnthalpy, EcoGasEntropy, Subcooling,
// EcoLiquidOutTemp, LiquidEnthalpy, EcoLiquidEnthalpy, RatingLiquidEnthalpy
// (entered liquid), MainMassFlow, EcoMassFlow, TotalMassFlow,
// CoolingCapacity, UsefulCapacity, EcoCapacity (W), PolyCapacity (now in
// W), IsenDischEnthalpy, IsenEcoEnthalpy, Stage1Enthalpy, StageEfficiency,
// the Mix* values, PowerInput (kW), CalcDischTemp, DischEnthalpy.
//
// Result:
//  - success: the point was computed;
//  - failure with an empty message: the liquid reaching the economizer would
//    be colder than its saturation temperature. The routine has shown its
//    message itself (nothing in SilentMode) and set OnRangeBorder to 1 when
//    it did; nothing after the subcooling is computed;
//  - failure with a message: a zero divisor (power, mass flow, enthalpy
//    difference), a state the property tables do not give or a search that
//    found nothing. The caller shows the message and stops the rating.
//
// The run never changes a setting: the subcooling of 5 K that the
// economizer's own liquid outlet uses in "Auto" liquid mode with an
// economizer flow from the model (series 2, or a model with Pm_C) applies to
// that run only.
#include "engine/base/ratingstate.h"

#include <QString>

#include <optional>

RunStatus CalcEcoOperatingPoint();

// Economizer pressure (kgf/cm² abs) of the series: the geometric mean of the
// suction and discharge pressures for series 2, otherwise
// Ps x vRatio ^ k + (Pd - Ps) x pConst. Nothing when vRatio ^ k cannot be
// formed (a ratio of 0 or less).
std::optional<double> EconomizerPressure(int serialNo, double Ps, double Pd, double vRatio, double k, double pConst);

// Compression efficiency of the economizer point from the plain efficiency
// e: 1 and above give 1.0; below 0.5, sqrt(e) - 0.15 - e / 10; otherwise e.
double ClampStageEfficiency(double e);

// Subcooling of the economizer's own liquid outlet when the economizer flow
// comes from the model in "Auto" liquid mode (K).
inline constexpr double kEcoOwnOutletSubcooling = 5.0;

// The message of the refused liquid temperature, in the language and units
// of the program (appState().LangName, UnitSystem), for the rating state's
// CondBubbleTemp, Subcooling, SatEcoTemp and WorkTC.
QString ecoLiquidTooColdMessage();
