#pragma once
// Pieces shared by the calculation routines of the series groups: unit
// constants, a guard for the divisions and property lookups of one run, the
// standard power factor and the motor current.
//
// A calculation must not divide by zero, loop on a state the property tables
// cannot give, or pass a non-finite value on to the results. Each routine
// keeps one CalcGuard for its run; every division whose divisor may be zero
// and every lookup whose result the formulas need goes through it. The guard
// keeps the first fault; the routine checks it after each block of formulas
// and stops the run with guard.status(), whose message the caller shows.
//
//     CalcGuard g;
//     rs.MainMassFlow = g.div(rs.PolyCapacity * kKcalPerKWh,
//                             rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy,
//                             "the enthalpy difference of the rating cycle");
//     const double h = g.vapourH(rs.CondPressure, t);
//     if (!g) return g.status();
#include "engine/base/ratingformport.h"
#include "engine/base/ratingstate.h"
#include "engine/base/units.h"
#include "engine/properties/refprops.h"

#include <QString>

#include <array>
#include <optional>

class CalcGuard {
public:
    CalcGuard() = default;

    bool ok() const { return m_message.isEmpty(); }
    explicit operator bool() const { return ok(); }
    // success(), or a failure carrying the first fault's message.
    RunStatus status() const;
    const QString& message() const { return m_message; }

    // Records a fault (only the first is kept).
    void fail(const QString& message);

    // num / den. A zero divisor, or a result that is not finite, records
    // "<what> is zero" (or "... gives no finite value") and yields 0.
    double div(double num, double den, const char* what);
    // The value itself, or 0 with a fault when it is not finite.
    double finite(double value, const char* what);
    // a ^ b for a > 0 (a power of a pressure ratio and so on); a fault
    // otherwise.
    double pow(double a, double b, const char* what);

    // ---- Property lookups -------------------------------------------------
    // Each runs the lookup (so propertyResults() holds its record, as the
    // routines expect) and checks that the tables gave a state: a pressure
    // outside the tables or closed tables record a fault.
    const TSatByPResult& satByP(double P);
    const TSatByTResult& satByT(double T);
    const TStateResult& statePT(double P, double T);
    const TStateResult& statePS(double P, double S);

    // Enthalpy of the vapour at (P, T): the superheated state, or the
    // saturated vapour H2 when T lies on or inside the saturation line (a
    // zero superheat reaches the dew line exactly).
    double vapourH(double P, double T);
    // Enthalpy of the liquid at (P, T): the subcooled state below the bubble
    // temperature at P, the saturated liquid H1 at or above it. A liquid
    // with no subcooling lies on the bubble line, where the lookup gives the
    // two-phase record, or even the superheated vapour when the tabulated
    // saturation temperature at P comes out a hair below T.
    double liquidH(double P, double T);
    // The saturated liquid H1 at P when `saturated` (a subcooling of 0 or
    // less), otherwise liquidH(P, T).
    double liquidH(double P, double T, bool saturated);
    // A vapour state at (P, T) whose H, S and V are usable: the superheated
    // state, or the saturated vapour's H2, S2, V2 on or inside the saturation
    // line (the record in propertyResults().StatePT is left as looked up).
    TStateResult vapourState(double P, double T);

private:
    QString m_message;
};

// Message of a state the property tables do not give.
QString noPropertyStateMessage(const QString& what);
// "The calculation was stopped: <reason>." with the advice to check the
// operating conditions and the model's data.
QString CalcStoppedMessage(const QString& reason);

// The standard power factor in percent, the scale of PowerFactor. The
// setting is kept as a fraction (0.9 in a new settings file); a value above
// 1 was entered as a percentage and is taken as it is.
double StdPowerFactorPercent(double stdPF);

// The power-factor curve of a model (PF_X0 .. PF_X9, in percent) at x:
// PF_X0 + PF_X1 x + ... + PF_X9 x^9. Coefficients far beyond any power
// factor can make it overflow to an infinity or to no number at all: a
// damaged row of the model table, which RequireFinitePowerFactorCurve tells.
double PowerFactorCurveAt(const std::array<double, 10>& coeffs, double x);
// The curve's value when it is finite. Otherwise throws RowValueError ("...
// the power-factor curve (fields 'PF_X0' to 'PF_X9' of the model 'M',
// ModelNo N) gives no finite value ..."), naming the model the model table
// stands on, as a damaged field of the row is told.
double RequireFinitePowerFactorCurve(double curveValue);

// Motor current (A) of a three-phase motor: power (kW) x 1000 / volt /
// power factor (%) x 100 / 1.732. A zero voltage or power factor records a
// fault in `g` and gives 0.
double MotorCurrentOf(CalcGuard& g, double powerKW, double volt, double powerFactorPercent);
// The same with the power factor on the scale `pfScale` (kPowerFactorPercent
// or kPowerFactorFraction, see ThreePhaseCurrent).
double MotorCurrentOf(CalcGuard& g, double powerKW, double volt, double powerFactor, double pfScale);

// Whether the current of a point is worked out at the voltage of the motor,
// which follows the running speed, instead of the supply voltage: the
// speed-controlled drives, Serial_Type 4 and 5, SerialNo 93 to 97 and 105 to
// 107. Their power input is the motor's (no converter loss), and the current
// is the motor's too: it stays near its value as the speed falls.
bool CurrentAtSpeedVoltage(int serialType, int serialNo);

// The voltage the current of the point rated last is worked out at: the
// supply voltage (SupplyVolt), or for the speed-controlled drives the
// voltage at the motor, SupplyVolt x CurRPM / the maximum of the rating
// form's speed entry (both in the entry's unit: Hz, or rpm where the entry
// is in rpm). The rating form's result and the table cell of a point both
// use it. A maximum of 0 records a fault in `g` and gives 0.
double CurrentVoltageOfPoint(CalcGuard& g, const RatingFormPort& form);

// ---- Steps shared by the calculation routines -------------------------------

// Saturation at an intermediate (economizer or injection) pressure P:
// SatEcoTemp := the dew temperature, EcoH1, EcoH2, EcoS2 := the liquid and
// vapour enthalpies and the vapour entropy. Returns the lookup's record.
const TSatByPResult& SetEcoSaturation(CalcGuard& g, double P);

// The states of one rated point, from EvapPressure, WorkTE + SuctionSuperheat
// (suction), WorkTE + RefRatingSH (rating data), WorkTC (condensing),
// CondBubbleTemp - RefRatingSC (rating liquid) and WorkTE + UsefulSuperheat:
// SuctionEnthalpy, SuctionEntropy, SuctionSpecVolume, RatingSuctionEnthalpy,
// RatingSpecVolume, CondPressure (dew), EcoLiquidEnthalpy (saturated liquid
// at WorkTC), RatingLiquidEnthalpy, UsefulSuctionEnthalpy, UsefulSpecVolume.
void CalcCycleStates(CalcGuard& g);
// The same without the useful suction state (the KJ family has none).
void CalcRatingCycleStates(CalcGuard& g);

// Subcooling (K) of the liquid entry: the entry itself in subcooling mode,
// else CondBubbleTemp - the entered liquid temperature.
double EnteredSubcooling();

// Single-stage compression from the suction state to CondPressure, the
// entropy taken x entropyFactor: IsenDischEnthalpy := the isentropic
// enthalpy; StageEfficiency := |SuctionEnthalpy - IsenDischEnthalpy| x
// MainMassFlow / powerKW / 860. A zero power records "<powerName> is zero".
void SetSingleStageEfficiency(CalcGuard& g, double entropyFactor, double powerKW, const char* powerName);

// Two-stage compression through the economizer port (entropy x 1.01): the
// suction gas to EcoPressure, mixed there with the economizer gas
// (EcoMassFlow at SatEcoTemp) to the mixing temperature of the flows, then
// to CondPressure. Sets IsenDischEnthalpy and StageEfficiency := (|h1 -
// SuctionEnthalpy| x MainMassFlow + |IsenDischEnthalpy - h mix| x
// TotalMassFlow) / powerKW / 860; returns h1, the first stage's isentropic
// enthalpy (0 after a fault).
double TwoStageEfficiency(CalcGuard& g, double powerKW, const char* powerName);

// Heat of the discharge gas above the expected discharge temperature, the
// compressor taking up powerKW: CalcDischEnthalpy := h just below
// CalcDischTemp, ExpectedDischEnthalpy := h at DischTempEntry, and
// DischHeatExcess := (powerKW x 860 / MainMassFlow + SuctionEnthalpy -
// CalcDischEnthalpy) x MainMassFlow / 860 (kW). Returns the duty (kW) that
// brings the gas from the end of compression (SuctionEnthalpy + powerKW x
// 860 / MainMassFlow) down to ExpectedDischEnthalpy.
double SetDischargeHeat(CalcGuard& g, double powerKW);

// Isentropic efficiency (%) of the point, the entropy taken x
// entropyFactor: IsenEndEnthalpy at CondPressure; with a second flow
// (TotalMassFlow not MainMassFlow) entering at midPressure, IsenMidEnthalpy
// there and IsentropicWork := (IsenMid - SuctionEnthalpy) x MainMassFlow +
// (IsenEnd - IsenMid) x TotalMassFlow, else (IsenEnd - SuctionEnthalpy) x
// TotalMassFlow; IsentropicEfficiency := work / 0.86 / (PowerInput x 1000)
// x 100.
void SetIsentropicEfficiency(CalcGuard& g, double midPressure, double entropyFactor);

// Motor cooled by injected liquid. The motor heat is kept in W, as the
// capacities it is added to and the results that show it in kW:
// MotorCoolingHeat := heatW; MotorInjectionFlow := 0.86 x heat (W) /
// (SuctionEnthalpy - liquidEnthalpy) in kg/h, that is heat (kW) x 860 over
// the enthalpy the liquid takes up (kcal/kg). A zero enthalpy difference
// records a fault in `g`.
void SetMotorCooling(CalcGuard& g, double heatW, double liquidEnthalpy);

// Oil circuit of the screw series. OilVolumeFlow := (|CondPressure -
// EvapPressure| - 9.7) / Oil_Const + 1.
void SetOilVolumeFlow(CalcGuard& g);
// No oil cooling (discharge not above the expected one): OilCoolerCapacity,
// OilCoolerOutTemp, InjectionExtraPower and OilInjectionFlowUsed := 0.
void ClearOilCooler();
// Oil cooler outlet for OilCoolerCapacity (kW) and OilVolumeFlow (m³/h):
// DischTempEntry - 0.86 x duty / flow / Oil_Ratio / Oil_Heat; below 40 deg C
// it is held at 40 and the oil flow worked out for that outlet. A zero oil
// flow, oil property or DischTempEntry - 40 records a fault in `g`.
void SetOilCoolerOutlet(CalcGuard& g);

// Narrows DMAllData().tbModel to the model whose ModelNo is the text
// `modelNo` (no record when it is not a whole number) and goes to its first
// record.
void FilterModelTableTo(const QString& modelNo);

// How the ten table cells of a routine differ from the common ones.
struct TableCellRules {
    // Imperial units without economizer: capacity less EcoCapacity, total
    // flow shown as the suction flow (stored economizer and part-load sets).
    bool imperialPlainWithoutEcoShare = false;
    // Imperial units without economizer: the liquid temperature empty.
    bool imperialPlainLiquidEmpty = false;
    // A fixed text in place of the oil cooler duty of cell 10 (SI, Imperial).
    std::optional<QString> cell10SI, cell10Imperial;
};

// Fills ratingState().TableCellResults [1] .. [10] of one point (UnitSystem
// picks SI or Imperial): capacity, power, PointCurrent, COP (EER), suction and
// total mass flow, liquid temperature, economizer capacity and pressure
// (empty without economizer), oil cooler duty.
void FillTableCellResults(bool economizer, const TableCellRules& rules = {});
