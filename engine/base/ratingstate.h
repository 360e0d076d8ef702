#pragma once
// The rating state: every value that one rating run passes from the input
// step through the fits and the calculation of a series group to the checks
// and the formatting, plus the globals the rating form keeps for the engine
// (modes, the chosen model's constants, table and silent modes).
//
// One instance, reached through ratingState(); tests start from a clean one
// with resetRatingState(). Nothing is cached between runs: every run starts
// with ReadPerformanceInputs, and each calculation overwrites what it
// computes. Values a calculation does not compute keep those of the previous
// run (the formatting relies on this for some result slots).
//
// Arrays are indexed as the engine indexes them:
//  - PowerCoeffs, CapacityCoeffs, FitCoeffs3: coefficients at 1..10 in the
//    term order 1, TE, TC, TE², TE·TC, TC², TE³, TE²·TC, TE·TC², TC³;
//    index 0 is present and 0.
//  - ResultTexts: 1..26, element i for the result label Edit_i; index 0 unused.
//  - TableCellResults: 1..10; index 0 unused.
//  - PF_X: 0..9 (PF_X0 .. PF_X9 of the model row).
//
// Units: temperatures °C, temperature differences K, pressures kgf/cm²
// absolute, enthalpies kcal/kg, entropies kcal/(kg·K), specific volumes
// m³/kg, mass flows kg/h. CoolingCapacity, UsefulCapacity, EcoCapacity and
// HeatRejection in W; PowerInput, CompressorPower, OilCoolerCapacity and
// InjectionExtraPower in kW; PolyCapacity in kW right after a polynomial is
// evaluated and in W after the mass-flow steps; PowerFactor in percent;
// MotorCoolingHeat in W (shown in kW; the injected motor liquid is
// 0.86 x heat / enthalpy difference, in kg/h).
//
// Held elsewhere and not repeated here: the series, unit system, language and
// settings working variables (Hz60Const, VD5V_Type, ...), ViCorrectionActive
// and the last point's figures PointPower .. PointPF live in AppState;
// RefTableNo (the refrigerant's property-table number) in propertyResults().
#include "engine/base/runstatus.h"

#include <QString>

#include <array>

// Coefficient set of the 10-term rating polynomial (index 0 unused, 0).
using RatingCoeffs = std::array<double, 11>;

struct RatingState {
    // ---- Inputs (ReadPerformanceInputs) -----------------------------------
    double WorkTE = 0;                      // saturated evaporating temperature
    double WorkTC = 0;                      // saturated condensing temperature
    double SuctionGasEntry = 0;             // suction entry as typed (superheat K or gas temperature °C)
    double SuctionSuperheat = 0;            // K, rounded to 0.001
    double UsefulSuperheat = 0;             // K, rounded to 0.001
    double CurRPM2 = 0;                     // second IGV opening (%), KJ family
    bool AutoLiquidFlag = false;            // liquid entry reads "Auto"
    double LiquidEntry = 0;                 // subcooling K or liquid temperature °C; 5.0 for "Auto"
    double DischTempEntry = 0;              // expected discharge gas temperature
    int CurRPM = 0;                         // speed entry (rpm, Hz or %), truncated
    int SupplyHz = 50;                      // supply frequency
    int SupplyVolt = 380;                   // supply voltage
    double PartLoad = 1.0;                  // fraction (entry / 100)
    QString EcoFlag = QStringLiteral("0");  // "1" with economizer, "0" without
    double CondPressure = 0;                // dew pressure at WorkTC
    double CondBubbleTemp = 0;              // bubble temperature at CondPressure
    double Subcooling = 0;                  // liquid subcooling of the cycle, K
    double MotorInjectionFlow = 0;          // kg/h, cleared by every input step

    // ---- Kept by the rating form ----------------------------------------
    bool SuperheatMode = true;    // ComboTGas item 0: the suction entry is a superheat
    bool SubcoolingMode = true;   // ComboTLiquid item 0: the liquid entry is a subcooling
    double PartLoadPosition = 0;  // part-load up-down position / 100 (lower bound of the check)
    int RpmLimitHi = 0;           // chosen model's RPM_Limit_Hi
    int RpmLimitLo = 0;           // chosen model's RPM_Limit_Lo
    bool TableMode = false;       // the table form drives the rating form: no checks, no formatting
    int SilentMode = 0;           // 1: calculations show no message boxes (tables, batch runs)
    int TableRunActive = 0;       // 1 while the table form builds a table
    int ViSelectionUsed = 0;      // 1: the next Calculate first runs once silently
    int OnRangeBorder = 0;        // 1: the point lies on an envelope border
    double ActiveP_Const = 0.1;   // economizer pressure constant of the series
    bool SpecialModel = false;    // model whose plain branch skips the injection step
    double ViCorrectedPower = 0;  // power (kW) and capacity imposed by the Vi change
    double ViCorrectedCapacity = 0;
    double ViBasePower = 0;  // power and capacity of the last plain calculation
    double ViBaseCapacity = 0;

    // ---- Current refrigerant and model -------------------------------------
    QString CurRefNo;               // Ref_No of the refrigerant, as text
    QString CurModelNo;             // ModelNo of the model, as text
    int CurModelNoInt = 0;          // the same as an integer
    double RefK_Value = 0;          // isentropic exponent of the refrigerant
    double RefRatingSH = 0;         // superheat of the rating data, K
    double RefRatingSC = 0;         // subcooling of the rating data, K
    double ModelM_Ratio = 1.2;      // model's M_Ratio (1.2 when empty)
    double ModelV_Ratio = 1.2;      // model's V_Ratio (1.2 when empty)
    double Part_P_RATIO = 1.0;      // model's part-load power ratio
    double Part_Q_RATIO = 1.0;      // model's part-load capacity ratio
    std::array<double, 10> PF_X{};  // power-factor polynomial PF_X0 .. PF_X9
    double PF_m = 0;                // centre and scale of its argument
    double PF_s = 1;
    double MaxPressureRatio = 0;  // maximum allowed pressure ratio (KJ family)

    // ---- Fits from rating points -------------------------------------------
    RatingCoeffs PowerCoeffs{};     // power input, W, of (TE, TC) in °C
    RatingCoeffs CapacityCoeffs{};  // cooling capacity, W
    RatingCoeffs FitCoeffs3{};
    int RPMCount = 0;           // distinct speeds found by the per-speed fit
    double RangeTEMax = -9999;  // bounds of the refrigerant's (or model's) envelope
    double RangeTEMin = 9999;
    double RangeTCMax = -9999;
    double RangeTCMin = 9999;
    // Envelope table that the last fit scanned (data-module table name); the
    // fits reuse it when VD5V_Type names no table of its own. Empty before
    // the first fit, which then takes "Ref_Range".
    QString FitEnvelopeTable;

    // ---- Suction, rating and liquid states ---------------------------------
    double EvapPressure = 0;     // dew pressure at WorkTE
    double SuctionEnthalpy = 0;  // at WorkTE + SuctionSuperheat
    double SuctionEntropy = 0;
    double SuctionSpecVolume = 0;
    double RatingSuctionEnthalpy = 0;  // at WorkTE + RefRatingSH
    double RatingSpecVolume = 0;
    double RatingLiquidEnthalpy = 0;   // at CondBubbleTemp - RefRatingSC
    double UsefulSuctionEnthalpy = 0;  // at WorkTE + UsefulSuperheat
    double UsefulSpecVolume = 0;
    double LiquidEnthalpy = 0;  // liquid entering the expansion (or the subcooler)
    double AutoLiquidTemp = 0;  // liquid temperature of "Auto" mode

    // ---- Economizer -------------------------------------------------------
    double EcoPressure = 0;
    double SatEcoTemp = 0;  // dew temperature at EcoPressure
    double EcoH1 = 0, EcoH2 = 0, EcoS2 = 0;
    double EcoGasEnthalpy = 0;
    double EcoGasEntropy = 0;
    double EcoLiquidOutTemp = 0;  // liquid temperature shown
    double EcoLiquidEnthalpy = 0;
    double EcoPolyFlow = 0;  // stored economizer gas volume flow, m³/h
    double EcoMassFlow = 0;
    double EcoCapacity = 0;  // W

    // ---- Capacities, flows, power -----------------------------------------
    double PowerInput = 0;    // kW
    double PolyCapacity = 0;  // kW, then W (see above)
    double FullLoadCapacity = 0;
    double CompressorPower = 0;  // kW
    double CapacityLoadPower = 0;
    double CoolingCapacity = 0;  // W
    double UsefulCapacity = 0;   // W
    double MainMassFlow = 0;     // suction mass flow
    double TotalMassFlow = 0;    // discharge-side mass flow
    double MotorCurrent = 0;     // A

    // ---- Part load ----------------------------------------------------------
    double PartLoadPowerPercent = 0;
    double PartLoadCapacityFactor = 0;
    double PartLoadCompressionFactor = 0;
    double MotorEfficiency = 0;

    // ---- Compression and discharge ---------------------------------------
    double PressureRatio = 0;
    double IdealVi = 0;
    double IdealViExact = 0;
    double IsenDischEnthalpy = 0;
    double IsenEcoEnthalpy = 0;
    double Stage1Enthalpy = 0;
    double StageEfficiency = 0;
    double MixEnthalpy = 0;
    double MixTemp = 0;
    double MixStateEnthalpy = 0;
    double MixEntropy = 0;
    double MixEntropyUsed = 0;
    double CalcDischTemp = 0;  // discharge gas temperature without cooling
    double DischEnthalpy = 0;

    // ---- Liquid injection and oil cooling --------------------------------
    double MotorCoolingHeat = 0;  // W
    double InjectionMassFlowBase = 0;
    double CalcDischEnthalpy = 0;
    double DischHeatExcess = 0;
    double ExpectedDischEnthalpy = 0;
    double InjectionPressure = 0;
    double InjectionLiquidEnthalpy = 0;
    double InjectionMainMassFlow = 0;
    double InjectionSuctionEnthalpy = 0;
    double EntryDischEnthalpy = 0;
    double EntryDischEntropy = 0;
    double IsenInjectionEnthalpy = 0;
    double IsenInjectionDischEnthalpy = 0;
    double InjectionStageEnthalpy = 0;
    double ChamberInjectionFlow = 0;
    double OilInjectionFlow = 0;
    double OilInjectionFlowUsed = 0;
    double InjectionExtraPower = 0;  // kW
    double OilVolumeFlow = 0;        // m³/h
    double OilCoolerCapacity = 0;    // kW
    double OilCoolerOutTemp = 0;

    // ---- Efficiencies and electrical figures ------------------------------
    double SuctionVolumeFlow = 0;     // m³/h
    double VolumetricEfficiency = 0;  // %
    double IsenMidEnthalpy = 0;
    double IsenEndEnthalpy = 0;
    double IsentropicWork = 0;
    double IsentropicEfficiency = 0;  // %
    double HeatRejection = 0;         // W
    double PowerFactor = 0;           // %

    // ---- Texts ------------------------------------------------------------
    std::array<QString, 27> ResultTexts;       // [1..26]
    std::array<QString, 11> TableCellResults;  // [1..10]
};

RatingState& ratingState();
// Back to the state of a freshly opened rating form (tests).
void resetRatingState();

// The suction superheat the suction entry stands for (K): the entry itself
// when it is a superheat, else the suction gas temperature over the
// evaporating temperature. Every calculation takes its superheat from here,
// so a point entered as a gas temperature rates as the same point entered as
// a superheat.
double EnteredSuctionSuperheat(const RatingState& s);

// Calculations show no message boxes while a guard lives (SilentMode 1); the
// setting from before comes back when it ends, also on an early return.
class SilentScope {
public:
    SilentScope() : m_previous(ratingState().SilentMode) { ratingState().SilentMode = 1; }
    ~SilentScope() { ratingState().SilentMode = m_previous; }
    SilentScope(const SilentScope&) = delete;
    SilentScope& operator=(const SilentScope&) = delete;

private:
    int m_previous;
};
