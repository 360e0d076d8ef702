/*
 * Rates one compressor operating point from the rating form and writes capacity, power, flows,
 * efficiencies, electrical figures and the performance-table cell into the shared rating state and
 * appState(). PerformanceRun::run drives a fixed sequence: full-load power and capacity, part-load
 * scaling, refrigerant states, pressure ratio and Vi, then either the economizer branch or the
 * plain cycle, then oil cooler, efficiencies and electrical figures. Each step reads what earlier
 * steps left in the rating state, so their order matters. A CalcGuard collects the first failed
 * property lookup or division and is checked between steps, so a failure stops the run with its
 * message. The free functions at the end hold the band, curve and heat-loss rules the steps use.
 */
#include "engine/calculation/calcperformance.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingformport.h"
#include "engine/base/seriesgroup.h"
#include "engine/calculation/calccommon.h"
#include "engine/calculation/dischargesearch.h"
#include "engine/calculation/ecopoint.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/fitting/polyfit.h"
#include "engine/fitting/storedpoly.h"
#include "engine/point/ratinginputs.h"

#include <climits>
#include <cmath>
#include <initializer_list>

namespace {

// Pressure ratio at which the part-load power changes form.
constexpr double kPartLoadRatio = 3.08044;

// Exact, case-sensitive comparison of s with each listed text; an empty list gives false.
bool isOneOf(const QString& s, std::initializer_list<const char*> list)
{
    for (const char* x : list)
        if (s == QLatin1String(x))
            return true;
    return false;
}

// Reads a numeric field of the model record the table currently stands on, so it depends on where
// tbModel's cursor is.
double modelField(const char* name)
{
    return DMAllData().tbModel.FieldByName(QString::fromLatin1(name)).AsFloat();
}

QString noEcoKindMessage()
{
    return QStringLiteral(
        "The calculation was stopped: no kind of liquid injection is chosen for the "
        "economizer.\r\nPlease choose one and calculate again.");
}

// Same as modelField but for the current refrigerant record of tbRef_Kind.
double refField(const char* name)
{
    return DMAllData().tbRef_Kind.FieldByName(QString::fromLatin1(name)).AsFloat();
}

// Everything one run of CalcPerformance works with.
class PerformanceRun {
public:
    // Holds references, not copies: every write goes straight into the shared rating state and
    // appState(), and later readers see it even if the run fails halfway.
    PerformanceRun(RatingFormPort& port) : form(port), rs(ratingState()), app(appState()) {}

    RunStatus run();

private:
    RunStatus fullLoad();
    RunStatus speedInterpolated();
    void partLoad();
    void states();
    void idealVi();
    void partLoadPower();
    RunStatus economizerBranch();
    RunStatus storedEconomizer();
    RunStatus plainBranch();
    void motorHeat();
    void injectionSaturation();
    enum class Variant { A, B, C };
    void chamberInjection(Variant v);
    void oilCooler();
    void volumetric();
    void isentropic();
    void electrical();

    // Evaluates a stored 15-term polynomial of the current refrigerant and model for the given
    // code ("P", "Q", "Pe", ...) at the given speed text, the part-load text and economizer flag,
    // at the working evaporating and condensing temperatures.
    double eval15(const char* code, const QString& speed)
    {
        return EvalPoly15(rs.CurRefNo, rs.CurModelNo, QString::fromLatin1(code), speed, PartLoadText(rs.PartLoad),
                          rs.EcoFlag, rs.WorkTE, rs.WorkTC);
    }
    // 1.0 on a 50 Hz supply, otherwise Hz60Const for any other frequency.
    double hzFactor() const { return rs.SupplyHz != 50 ? app.Hz60Const : 1.0; }
    // A part load of exactly 1.0 is full load. Series 2 and Vi-corrected runs are never rescaled.
    bool partLoadApplies() const { return rs.PartLoad != 1.0 && app.SerialNo != 2 && !app.ViCorrectionActive; }
    // 0.86 x PolyCapacity (W) or 860 x PolyCapacity (kW) over the rating
    // cycle's enthalpy difference, at the suction volume.
    double mainFlowFrom(double heatKcalPerHour)
    {
        // This is the inverse of the capacity formulas at 426 and 477. Feeding the result back
        // through them gives the same capacity, in W.
        return g.div(heatKcalPerHour, rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy,
                     "the enthalpy difference of the rating cycle") *
               g.div(rs.RatingSpecVolume, rs.SuctionSpecVolume, "the suction specific volume");
    }

    RatingFormPort& form;
    RatingState& rs;
    AppState& app;
    CalcGuard g;
    // -1 until run() reads the economizer-kind combo. Only 0, 1 and 2 are treated as kinds of
    // injection.
    int ecoKind = -1;
    bool economizer = false;
    bool chamberInjectionRan = false;
};

// Every step reads fields left by the steps before it. Reordering them, e.g. idealVi before
// states, would use pressures from the previous point.
RunStatus PerformanceRun::run()
{
    // Model and keys.
    form.ComboCompTypeChange();
    // Both keys come from the records selected after ComboCompTypeChange, and every
    // stored-polynomial lookup below uses them.
    rs.CurRefNo = DMAllData().tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
    rs.CurModelNo = DMAllData().tbModel.FieldByName(QStringLiteral("ModelNo")).AsString();
    ecoKind = form.ComboEcoKindItemIndex();
    economizer = form.chkIsEconomiserChecked();

    // Capacity and power at full load.
    if (RunStatus st = fullLoad(); !st)
        return st;
    // Part load.
    partLoad();
    // States.
    states();
    // states() performs property lookups through g. Stopping here keeps later steps from using
    // states that were never set.
    if (!g)
        return g.status();
    // Pressure ratio, ideal Vi, part-load power.
    idealVi();
    if (partLoadApplies())
        partLoadPower();
    // Taken after part-load power, so the Vi figures and the compressor power start from the
    // part-load value when part load applies.
    rs.ViBasePower = rs.PowerInput;
    rs.CompressorPower = rs.PowerInput;
    if (!g)
        return g.status();
    // Vi bands.
    rs.IdealVi = ViBandValue(app.Serial_Type, app.SerialNo, propertyResults().RefTableNo, rs.IdealVi);

    // The economizer or the plain cycle.
    rs.MotorCoolingHeat = 0;
    if (RunStatus st = economizer ? economizerBranch() : plainBranch(); !st)
        return st;

    // Oil cooler, efficiencies, power factor, current, table cell.
    oilCooler();
    if (!g)
        return g.status();
    volumetric();
    isentropic();
    if (!g)
        return g.status();
    electrical();
    if (!g)
        return g.status();
    // Only reached when every guarded step succeeded.
    FillPerformanceTableCells(economizer);
    return RunStatus::success();
}

// The branches are tried in order. A Vi correction wins even for the listed refrigerants, and
// series 93 .. 97 interpolate between speed steps. Only the last branch uses the fitted
// coefficients, which give W, hence the division by 1000.
RunStatus PerformanceRun::fullLoad()
{
    if (app.ViCorrectionActive) {
        rs.PowerInput = rs.ViCorrectedPower;
        rs.PolyCapacity = rs.ViCorrectedCapacity;
    } else if (isOneOf(rs.CurRefNo,
                       {"63", "64", "80", "81", "82", "86", "91", "92", "95", "100", "186", "113", "219"}) ||
               app.SerialNo == 2) {
        // The listed refrigerants and series 2 use the 50 Hz sets, scaled by hzFactor for any
        // other supply frequency.
        const QString speed = QStringLiteral("50");
        rs.PowerInput = eval15("P", speed) * hzFactor();
        rs.PolyCapacity = eval15("Q", speed) * hzFactor();
    } else if (app.SerialNo >= 93 && app.SerialNo <= 97) {
        return speedInterpolated();
    } else {
        rs.PowerInput = Calc_Result(rs.PowerCoeffs, rs.WorkTE, rs.WorkTC) / 1000.0;
        rs.PolyCapacity = Calc_Result(rs.CapacityCoeffs, rs.WorkTE, rs.WorkTC) / 1000.0;
    }
    return RunStatus::success();
}

RunStatus PerformanceRun::speedInterpolated()
{
    const QString text = form.EditRPMText();
    // A text that is not a whole number, or a speed outside the known series bands, fails with the
    // same message naming the text.
    const auto speed = StrToInt(text);
    if (!speed || *speed < INT_MIN || *speed > INT_MAX)
        return RunStatus::failure(notAnIntegerMessage(text));
    const int S = static_cast<int>(*speed);
    // For these series the speed entry is stored as the supply frequency. electrical() later
    // divides by it.
    rs.SupplyHz = S;
    const auto band = SpeedBandOf(app.SerialNo, rs.CurRefNo, S);
    if (!band)
        return RunStatus::failure(notAnIntegerMessage(text));
    // On an upper step the polynomial is evaluated at the entered text itself, without
    // interpolation.
    if (S == band->high) {
        rs.PowerInput = eval15("P", text);
        rs.PolyCapacity = eval15("Q", text);
        return RunStatus::success();
    }
    const QString lo = QString::number(band->low), hi = QString::number(band->high);
    // Linear weight inside the band. For example, band 40 .. 50 with speed 45 gives f = 0.5, so
    // power and capacity are the midpoints of the two steps.
    const double f = static_cast<double>(S - band->low) / (band->high - band->low);
    const double pLo = eval15("P", lo), pHi = eval15("P", hi);
    const double qLo = eval15("Q", lo), qHi = eval15("Q", hi);
    rs.PowerInput = pLo + (pHi - pLo) * f;
    rs.PolyCapacity = qLo + (qHi - qLo) * f;
    return RunStatus::success();
}

void PerformanceRun::partLoad()
{
    // The unscaled capacity is kept before part load changes PolyCapacity.
    rs.FullLoadCapacity = rs.PolyCapacity;
    const double p = rs.PartLoad;
    const double L = 100.0 * p;
    if (partLoadApplies()) {
        // The capacity factor is quadratic in the load fraction p, while the power percentage and
        // motor efficiency are quadratic in the percentage L. For example, p = 0.5 uses L = 50.
        const double capa =
            app.PartLoad_Capa_Percent_A * p * p + app.PartLoad_Capa_Percent_B * p + app.PartLoad_Capa_Percent_C;
        rs.PolyCapacity *= capa;
        rs.PartLoadPowerPercent =
            app.PartLoad_Power_Percent_A * L * L + app.PartLoad_Power_Percent_B * L + app.PartLoad_Power_Percent_C;
        rs.PartLoadCapacityFactor = capa;
    }
    // Worked out at full load as well: motorHeat() needs it in every run.
    rs.MotorEfficiency =
        (app.PartLoad_Motor_Effect_A * L * L + app.PartLoad_Motor_Effect_B * L + app.PartLoad_Motor_Effect_C) / 100.0;
}

void PerformanceRun::states()
{
    // Evaporating pressure is the saturation pressure at WorkTE. CalcCycleStates then works out
    // the suction and rating-cycle states from it.
    rs.EvapPressure = g.satByT(rs.WorkTE).ABSPRESS2;
    rs.SuctionSuperheat = EnteredSuctionSuperheat(rs);
    rs.RefRatingSH = refField("SH");
    rs.RefRatingSC = refField("SC");
    CalcCycleStates(g);
}

void PerformanceRun::idealVi()
{
    // Ratio of condensing to evaporating pressure. Ideal Vi is that ratio to the power 1/k.
    rs.PressureRatio = g.div(rs.CondPressure, rs.EvapPressure, "the suction pressure");
    rs.IdealVi = g.pow(rs.PressureRatio, g.div(1.0, rs.RefK_Value, "the refrigerant's isentropic exponent"),
                       "the pressure ratio");
    rs.IdealViExact = rs.IdealVi;
    // Defaults to the full-load power. partLoadPower() replaces it when part load applies.
    rs.CapacityLoadPower = rs.PowerInput;
}

void PerformanceRun::partLoadPower()
{
    const double p = rs.PartLoad;
    // The ratio is capped at PartLoad_Power_Comp_Limit before the exponent. At a pressure ratio of
    // exactly kPartLoadRatio the factor is 1 and the correction term is 0.
    const double ratio = rs.PressureRatio / kPartLoadRatio;
    const double m = ratio <= app.PartLoad_Power_Comp_Limit ? ratio : app.PartLoad_Power_Comp_Limit;
    rs.PartLoadCompressionFactor = g.pow(m, rs.RefK_Value - 1.0, "the part-load compression ratio");
    const bool above = rs.PressureRatio > kPartLoadRatio;
    // The lambda reads rs.PowerInput each time it is called. The second call at 351 therefore uses
    // the power already changed at 350, not the full-load power.
    auto dTerm = [&] {
        return std::fabs(1.0 - rs.PartLoadCompressionFactor) * rs.PowerInput * (1.0 - p) * 100.0 / 75.0;
    };
    const double d = dTerm();
    const double b = rs.PowerInput * app.PartLoad_Power_Comp_A * rs.PartLoadPowerPercent / 100.0;
    // Above kPartLoadRatio the correction is added, at or below it subtracted, then both are
    // scaled by Part_P_RATIO.
    rs.PowerInput = (above ? b + d : b - d) * rs.Part_P_RATIO;
    const double d2 = dTerm();
    const double b2 = rs.PowerInput * rs.PartLoadCapacityFactor;
    rs.CapacityLoadPower = (above ? b2 + d2 : b2 - d2) * rs.Part_P_RATIO;
    rs.CompressorPower = rs.PowerInput;
    rs.ViBaseCapacity = rs.PolyCapacity;
}

// ---- Economizer branch ----------------------------------------------------

RunStatus PerformanceRun::economizerBranch()
{
    // These two refrigerants use stored economizer polynomials. The others work the economizer
    // point out from the chosen injection kind.
    if (isOneOf(rs.CurRefNo, {"100", "186"})) {
        if (RunStatus st = storedEconomizer(); !st)
            return st;
    } else if (ecoKind >= 0 && ecoKind <= 2) {
        if (RunStatus st = CalcEcoOperatingPoint(); !st)
            return st;
    } else {
        // Without a kind of injection no economizer point is worked out;
        // going on would show the figures of the point rated before.
        return RunStatus::failure(noEcoKindMessage());
    }

    // After the discharge search: motor heat and chamber injection.
    const bool above = rs.CalcDischTemp > rs.DischTempEntry;
    // Standard models outside series type 8 run motor heat, and for kind 0 also chamber injection
    // A. Special models or type 8 only run chamber injection B, for kind 0.
    if (!rs.SpecialModel && app.Serial_Type != 8) {
        if (above && ecoKind == 0) {
            motorHeat();
            chamberInjection(Variant::A);
        } else if (above && ecoKind == 1) {
            motorHeat();
        }
    } else if (above && ecoKind == 0) {
        chamberInjection(Variant::B);
    }
    if (!g)
        return g.status();

    const double a = modelField("ECOPower_A"), b = modelField("ECOPower_B"), c = modelField("ECOPower_C");
    // With all three coefficients 0 the power is left as is. Otherwise it is scaled by a quadratic
    // in the flow ratio r = total / main. For example, a = 0, b = 1, c = 0 and r = 1.1 raise power
    // by 10 %.
    if (a != 0.0 || b != 0.0 || c != 0.0) {
        const double r = g.div(rs.TotalMassFlow, rs.MainMassFlow, "the suction mass flow");
        rs.PowerInput = (a * r * r + b * r + c) * rs.PowerInput;
    }
    return g.status();
}

RunStatus PerformanceRun::storedEconomizer()
{
    const QString speed = QStringLiteral("50");
    // Stored power and capacity with economizer in kW, the capacity kept in
    // W. Away from 50 Hz both take the frequency factor once; PolyCapacity
    // already took it with the sets without economizer (scaling it a second
    // time would rate the main flow at the factor squared).
    rs.PowerInput = eval15("Pe", speed) * hzFactor();
    rs.CoolingCapacity = eval15("Qe", speed) * 1000.0 * hzFactor();
    rs.EcoPolyFlow = eval15("V", speed);
    // A negative stored flow is replaced by a small positive one, so the flow ratios below keep
    // their sign.
    if (rs.EcoPolyFlow < 0)
        rs.EcoPolyFlow = 0.001;
    rs.EcoPressure = eval15("Pm", speed) * 0.980665;

    SetEcoSaturation(g, rs.EcoPressure);
    if (!g)
        return g.status();
    rs.AutoLiquidTemp = rs.SatEcoTemp + app.ECO_SH;

    // With the automatic liquid flag the refrigerant's rating subcooling is used instead of the
    // entry.
    rs.Subcooling = rs.AutoLiquidFlag ? rs.RefRatingSC : EnteredSubcooling();

    const TStateResult gas = g.vapourState(rs.EcoPressure, rs.SatEcoTemp + app.ECO_SH);
    rs.EcoGasEnthalpy = gas.H;
    rs.EcoGasEntropy = gas.S;
    rs.EcoMassFlow = rs.EcoPolyFlow;
    rs.EcoCapacity = (rs.EcoGasEnthalpy - rs.RatingLiquidEnthalpy) * rs.EcoMassFlow / kKcalPerW;
    rs.MainMassFlow = mainFlowFrom(rs.PolyCapacity * kKcalPerKW);
    // Flash-tank balance: the liquid leaving for the evaporator gives up the economizer gas's
    // enthalpy rise, in proportion to the economizer-to-main flow ratio.
    rs.LiquidEnthalpy = rs.RatingLiquidEnthalpy - (rs.EcoGasEnthalpy - rs.RatingLiquidEnthalpy) *
                                                      g.div(rs.EcoMassFlow, rs.MainMassFlow, "the suction mass flow");
    rs.PolyCapacity = (rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy) * rs.MainMassFlow / kKcalPerW;
    rs.TotalMassFlow = rs.MainMassFlow + rs.EcoMassFlow;
    rs.EcoLiquidOutTemp = rs.SatEcoTemp + app.ECO_SH;
    // The stored capacity is that of the actual superheat; the useful one
    // follows from it by the enthalpies (not the value of an earlier point).
    rs.UsefulCapacity =
        (rs.UsefulSuctionEnthalpy - rs.LiquidEnthalpy) *
        g.div(rs.CoolingCapacity, rs.SuctionEnthalpy - rs.LiquidEnthalpy, "the suction enthalpy difference");
    if (!g)
        return g.status();

    // Mixing at the economizer pressure.
    const TStateResult isen = g.statePS(rs.EcoPressure, rs.SuctionEntropy);
    rs.IsenEcoEnthalpy = isen.H;
    const double t1 = isen.T();
    const double hMix = g.div(rs.MainMassFlow * rs.IsenEcoEnthalpy + rs.EcoMassFlow * rs.EcoGasEnthalpy,
                              rs.TotalMassFlow, "the total mass flow");
    const double tMix = g.div(rs.MainMassFlow * t1 + (rs.SatEcoTemp + app.ECO_SH) * rs.EcoMassFlow, rs.TotalMassFlow,
                              "the total mass flow");
    if (!g)
        return g.status();
    const double sMix = g.vapourState(rs.EcoPressure, tMix).S;
    rs.IsenDischEnthalpy = g.statePS(rs.CondPressure, sMix).H;
    // Overall efficiency: isentropic work of both stages, in kW, divided by the stored power
    // input.
    rs.StageEfficiency = g.div((std::fabs(rs.IsenEcoEnthalpy - rs.SuctionEnthalpy) * rs.MainMassFlow +
                                std::fabs(rs.IsenDischEnthalpy - hMix) * rs.TotalMassFlow) /
                                   kKcalPerKW,
                               rs.PowerInput, "the power input");
    // Actual discharge enthalpy = mixed enthalpy plus the isentropic second-stage rise divided by
    // efficiency times Stage_2. The discharge temperature is then searched for this enthalpy.
    const double target =
        g.div(std::fabs(rs.IsenDischEnthalpy - hMix), rs.StageEfficiency * app.Stage_2, "the compression efficiency") +
        hMix;
    if (!g)
        return g.status();
    return CalcDischargeTemperature(target);
}

// ---- Plain branch ---------------------------------------------------------

RunStatus PerformanceRun::plainBranch()
{
    // Without economizer nothing flows through it in this run.
    rs.EcoMassFlow = 0;
    rs.EcoCapacity = 0;

    rs.Subcooling = EnteredSubcooling();
    rs.EcoLiquidOutTemp = rs.CondBubbleTemp - rs.Subcooling;
    const double tLiquid = rs.CondBubbleTemp - rs.Subcooling;
    // Apart from table 15, a liquid below 15 °C is taken as saturated liquid. Otherwise it is a
    // subcooled state, flagged when the subcooling is 0 or less.
    if (propertyResults().RefTableNo != 15 && rs.WorkTC - rs.Subcooling < 15)
        rs.LiquidEnthalpy = g.satByT(tLiquid).H1;
    else
        rs.LiquidEnthalpy = g.liquidH(rs.CondPressure, tLiquid, rs.Subcooling <= 0);
    rs.MainMassFlow = mainFlowFrom(rs.PolyCapacity * kKcalPerKW);
    rs.PolyCapacity =
        g.div(rs.MainMassFlow * rs.SuctionSpecVolume, rs.RatingSpecVolume, "the specific volume of the rating cycle") *
        (rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy) / kKcalPerW;
    if (RunStatus st = PlainCycleAndDischarge(g); !st)
        return st;

    // Same condition as the economizer branch for kinds 0 and 1, but only motor heat runs here.
    // Chamber injection for kind 0 comes later from oilCooler().
    if (!rs.SpecialModel && app.Serial_Type != 8 && rs.CalcDischTemp > rs.DischTempEntry &&
        (ecoKind == 0 || ecoKind == 1)) {
        // The motor is cooled by liquid at the injection pressure: its
        // saturation, as the chamber injection works it out, not that of the
        // point rated before.
        injectionSaturation();
        if (!g)
            return g.status();
        motorHeat();
    }
    return g.status();
}

// ---- Liquid injection -------------------------------------------------------

void PerformanceRun::motorHeat()
{
    // Records the flow the motor-cooling injection is based on before SetMotorCooling works it
    // out.
    rs.InjectionMassFlowBase = rs.MainMassFlow;
    SetMotorCooling(g, MotorHeatLoss(rs.MotorEfficiency, rs.PowerInput, rs.CalcDischTemp), rs.EcoH1);
    rs.UsefulCapacity += rs.MotorCoolingHeat;  // both in W
}

// Variant A is used in the economizer branch for standard models, B for special models or type 8,
// and C from the plain-cycle oil cooler. They differ in the power reference, liquid temperature,
// pressures and which flows sum to the total.
void PerformanceRun::chamberInjection(Variant v)
{
    chamberInjectionRan = true;
    const double Pd = rs.CondPressure;
    // Variant C runs after the plain cycle, so the current input power is its reference. A and B
    // use the compressor power saved before injection.
    const double powerRef = v == Variant::C ? rs.PowerInput : rs.CompressorPower;

    // Heat above the expected discharge (variant C: done by the oil cooler
    // step, which also made sure of a suction mass flow).
    if (v != Variant::C) {
        // With an economizer, the heat the economizer already removes above the expected discharge
        // is deducted from the oil-cooler load.
        rs.OilCoolerCapacity = SetDischargeHeat(g, rs.CompressorPower);
        if (economizer)
            rs.OilCoolerCapacity -= rs.DischHeatExcess;
    }
    if (!g)
        return;

    // Injection pressure and its saturation.
    injectionSaturation();
    rs.InjectionLiquidEnthalpy = rs.EcoH1;
    if (!g)
        return;

    if (v == Variant::B || v == Variant::C) {
        // The liquid temperature is 10 K above injection saturation, held at least 0.1 K below
        // WorkTC. For example, a saturation of 30 and WorkTC 40 give 40, which is lowered to 39.9.
        rs.AutoLiquidTemp = rs.SatEcoTemp + 10.0;
        if (rs.WorkTC - rs.AutoLiquidTemp < 0.1)
            rs.AutoLiquidTemp = rs.WorkTC - 0.1;
    }
    if (v == Variant::B) {
        rs.EcoLiquidOutTemp = rs.SatEcoTemp + app.ECO_SH;
        const TStateResult gas = g.vapourState(rs.EcoPressure, rs.EcoLiquidOutTemp);
        rs.EcoGasEnthalpy = gas.H;
        rs.EcoGasEntropy = gas.S;
        rs.MainMassFlow = mainFlowFrom(kKcalPerW * rs.PolyCapacity);
    } else if (v == Variant::C) {
        rs.Subcooling = rs.CondBubbleTemp - rs.AutoLiquidTemp;
        const double t = rs.CondBubbleTemp - rs.Subcooling;
        if (t >= 15)
            rs.LiquidEnthalpy = g.liquidH(Pd, t, rs.Subcooling <= 0);
        else
            rs.LiquidEnthalpy = g.satByT(t).H1;
    }
    if (!g)
        return;

    // The flows and enthalpies the injection starts from (variant C: the
    // economizer's subcooling capacity as well).
    rs.InjectionMainMassFlow = rs.MainMassFlow;
    // The rating liquid enthalpy is reset to the injection liquid temperature. Later rating-cycle
    // figures of this run use it.
    rs.RatingLiquidEnthalpy = g.liquidH(Pd, rs.AutoLiquidTemp);
    rs.InjectionSuctionEnthalpy = rs.SuctionEnthalpy;
    if (v == Variant::C) {
        rs.EcoLiquidEnthalpy = g.liquidH(Pd, rs.CondBubbleTemp - app.ECO_Load_Sucool);
        rs.EcoCapacity = (rs.EcoLiquidEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / kKcalPerW;
    }
    // State at the entered discharge temperature.
    const TStateResult entry = g.vapourState(Pd, rs.DischTempEntry);
    rs.EntryDischEnthalpy = entry.H;
    rs.EntryDischEntropy = entry.S;
    // Single-stage compression efficiency.
    SetSingleStageEfficiency(g, 1.0, powerRef, "the compressor power");
    if (!g)
        return;
    // First stage: isentropic to the injection pressure, then the actual
    // enthalpy through the efficiency.
    rs.IsenInjectionEnthalpy = g.statePS(rs.InjectionPressure, rs.SuctionEntropy).H;
    rs.Stage1Enthalpy =
        g.div(rs.IsenInjectionEnthalpy - rs.SuctionEnthalpy, rs.StageEfficiency, "the compression efficiency") +
        rs.SuctionEnthalpy;
    rs.IsenEcoEnthalpy = rs.Stage1Enthalpy;
    // Isentropic enthalpy from the discharge entry down to the injection
    // (variant C) or economizer pressure.
    {
        const TStateResult& s =
            g.statePS(v == Variant::C ? rs.InjectionPressure : rs.EcoPressure, rs.EntryDischEntropy);
        // In variant B a zero enthalpy from the lookup is replaced by the state's H2 value.
        rs.IsenInjectionDischEnthalpy = (v == Variant::B && s.H == 0.0) ? s.H2 : s.H;
    }
    // Enthalpy of the injection stage through the second-stage factor.
    const double stage2 = v == Variant::C ? app.Inj_Stage_2 : app.Stage_2;
    rs.InjectionStageEnthalpy =
        rs.EntryDischEnthalpy - g.div(rs.EntryDischEnthalpy - rs.IsenInjectionDischEnthalpy,
                                      rs.StageEfficiency * stage2, "the injection stage factor");
    // Liquid injected into the chamber.
    rs.ChamberInjectionFlow =
        g.div(rs.IsenEcoEnthalpy - rs.InjectionStageEnthalpy, rs.InjectionStageEnthalpy - rs.InjectionLiquidEnthalpy,
              "the enthalpy difference of the injected liquid") *
        rs.InjectionMainMassFlow;
    // Liquid injected to take the oil cooler's heat.
    rs.OilInjectionFlow =
        g.div(rs.OilCoolerCapacity * kKcalPerKW, rs.IsenInjectionDischEnthalpy - rs.InjectionLiquidEnthalpy,
              "the enthalpy difference of the oil-cooling injection");
    rs.OilInjectionFlowUsed = rs.OilInjectionFlow;
    if (!g)
        return;
    // Total mass flow through the compressor, per variant.
    switch (v) {
    // A counts both oil and motor injection, B only oil injection, and C only motor injection. The
    // economizer flow is added in each case.
    case Variant::A:
        rs.TotalMassFlow = rs.MainMassFlow + rs.EcoMassFlow + rs.OilInjectionFlowUsed + rs.MotorInjectionFlow;
        break;
    case Variant::B: rs.TotalMassFlow = rs.MainMassFlow + rs.EcoMassFlow + rs.OilInjectionFlowUsed; break;
    case Variant::C: rs.TotalMassFlow = rs.MainMassFlow + rs.EcoMassFlow + rs.MotorInjectionFlow; break;
    }
    // Power: the extra work of compressing the injected flows.
    const double w = g.div(std::fabs(rs.IsenInjectionEnthalpy - rs.InjectionSuctionEnthalpy), rs.StageEfficiency,
                           "the compression efficiency");
    // Power per unit main mass flow. The flows above the main flow are compressed with w less
    // work, since they skip the first stage.
    const double perKgNow = g.div(rs.CompressorPower * kKcalPerKW, rs.MainMassFlow, "the suction mass flow");
    if (v == Variant::C) {
        // In variant C this sets the power input and derives the extra. In A and B the extra,
        // which excludes the economizer flow, is added to the power.
        rs.PowerInput = ((perKgNow - w) * rs.TotalMassFlow + w * rs.MainMassFlow) / kKcalPerKW;
        rs.InjectionExtraPower = rs.PowerInput - rs.CompressorPower;
    } else {
        rs.InjectionExtraPower =
            ((perKgNow - w) * (rs.TotalMassFlow - rs.EcoMassFlow) + w * rs.MainMassFlow) / kKcalPerKW -
            rs.CompressorPower;
        rs.PowerInput += rs.InjectionExtraPower;
    }
}

void PerformanceRun::injectionSaturation()
{
    const double Ps = rs.EvapPressure, Pd = rs.CondPressure;
    // Injection pressure = Ps x ModelM_Ratio^k + (Pd − Ps) x ActiveP_Const. For example, Ps 2, Pd
    // 10, a powered ratio of 1.5 and a constant of 0.1 give 3 + 0.8 = 3.8.
    rs.InjectionPressure =
        Ps * g.pow(rs.ModelM_Ratio, rs.RefK_Value, "the model's injection ratio") + (Pd - Ps) * rs.ActiveP_Const;
    if (!g)
        return;
    SetEcoSaturation(g, rs.InjectionPressure);
}

// ---- Oil cooler, efficiencies, electrical figures -------------------------

void PerformanceRun::oilCooler()
{
    SetOilVolumeFlow(g);
    // When the discharge is not above the entry, the oil-cooler figures are cleared and no heat is
    // assigned.
    if (!(rs.CalcDischTemp > rs.DischTempEntry)) {
        ClearOilCooler();
        return;
    }
    SetDischargeHeat(g, rs.CompressorPower);
    if (!g)
        return;
    if (!economizer) {
        // Without economizer the excess enthalpy is carried by the main flow only. With an
        // economizer (650) it is carried by the total flow.
        rs.OilCoolerCapacity = (rs.CalcDischEnthalpy - rs.ExpectedDischEnthalpy) * rs.MainMassFlow / kKcalPerKW;
        if (ecoKind == 0) {
            chamberInjection(Variant::C);
            if (!g)
                return;
        }
    } else {
        rs.OilCoolerCapacity = (rs.CalcDischEnthalpy - rs.ExpectedDischEnthalpy) * rs.TotalMassFlow / kKcalPerKW;
    }
    SetOilCoolerOutlet(g);
}

void PerformanceRun::volumetric()
{
    rs.SuctionVolumeFlow = rs.MainMassFlow * rs.SuctionSpecVolume;
    // The table is filtered so the displacement is read from the rated model's own record.
    FilterModelTableTo(rs.CurModelNo);
    TSafeTable& model = DMAllData().tbModel;
    const double std50 = model.FieldByName(QStringLiteral("Std_50Hz_Volume")).AsFloat();
    // A model without a displacement has no volumetric efficiency (not that
    // of the point rated before).
    rs.VolumetricEfficiency = 0;
    if (std50 > 0) {
        // The frequency-controlled groups 4 and 5 sweep the volume of their
        // running frequency (the speed entry, Hz), whatever the supply.
        const int group = app.Serial_Type;
        // For example, 1000 m³/h swept at 50 Hz, a group-4 speed of 40 and a suction flow of 600
        // m³/h give D = 800 and an efficiency of 75 %.
        const double D = isFrequencyScrewGroup(group) ? std50 * rs.CurRPM / 50.0
                         : rs.SupplyHz != 50          ? std50 * app.Hz60Const
                                                      : std50;
        rs.VolumetricEfficiency = g.div(rs.SuctionVolumeFlow, D, "the displacement") * 100.0;
    }
    // Back to the whole model list, standing on the rated model (later steps
    // and the next fit read its multipliers).
    const QVariant modelNo = model.FieldByName(QStringLiteral("ModelNo")).Value();
    model.SetFiltered(false);
    if (modelNo.isValid() && !modelNo.isNull())
        model.Locate(QStringLiteral("ModelNo"), modelNo);
}

void PerformanceRun::isentropic()
{
    // The second flow enters at the economizer port, or without economizer
    // at the injection port.
    SetIsentropicEfficiency(g, economizer ? rs.EcoPressure : rs.InjectionPressure, 1.0);
    // Also with no kind of injection chosen: never the figure of an earlier
    // point.
    rs.HeatRejection = rs.PowerInput * 1000.0 + rs.CoolingCapacity;
}

void PerformanceRun::electrical()
{
    double x = 0;
    // The load ratio x feeds the power-factor curve. For most series it is the power referred to
    // 50 Hz. Type 9 shifts it by PF_m and scales it by PF_s, and series 93 .. 97 first scale power
    // by RpmLimitHi over the speed stored in SupplyHz.
    if (app.Serial_Type != 9)
        x = g.div(rs.PowerInput * 50.0, rs.SupplyHz, "the supply frequency");
    else if (app.SerialNo >= 93 && app.SerialNo <= 97)
        x = g.div(g.div(rs.RpmLimitHi * rs.PowerInput, rs.SupplyHz, "the speed") - rs.PF_m, rs.PF_s,
                  "the scale of the power-factor curve");
    else
        x = g.div(rs.PowerInput - rs.PF_m, rs.PF_s, "the scale of the power-factor curve");
    if (!g)
        return;
    // Only types 9 and 0 on 50 Hz 400 V take the curve 2 lower.
    const bool lower = (app.Serial_Type == 9 || app.Serial_Type == 0) && rs.SupplyHz == 50 && rs.SupplyVolt == 400;
    rs.PowerFactor = PowerFactorOfCurve(x, lower);

    app.PointPower = rs.PowerInput * 1000.0;
    app.PointCapacity = rs.CoolingCapacity;
    // The speed-controlled drives' current is the motor's, at the voltage
    // of the entered speed (as the rating form shows it).
    const double volt = CurrentVoltageOfPoint(g, form);
    if (!g)
        return;
    app.PointCurrent = MotorCurrentOf(g, rs.PowerInput, volt, rs.PowerFactor);
    app.PointMassFlow = rs.TotalMassFlow;
    app.PointPF = rs.PowerFactor;
}

}  // namespace

RunStatus CalcPerformance()
{
    // Without a rating form there are no entries to rate, so the run is not started.
    RatingFormPort* form = ratingForm();
    if (!form)
        return RunStatus::failure(noRatingFormMessage());
    return GuardTableErrors([form] {
        PerformanceRun run(*form);
        return run.run();
    });
}

// ---- Rules ------------------------------------------------------------------

std::optional<SpeedBand> SpeedBandOf(int serialNo, const QString& refNo, int speed)
{
    // Each list gives the upper bound of a band, and the band starts at the previous bound, or 0
    // for the first. For example, series 95 with speed 45 gives 40 .. 50 and speed 15 gives 0 ..
    // 20.
    std::initializer_list<int> bounds;
    int topLow = 0;
    if (serialNo == 95) {
        static constexpr std::initializer_list<int> b = {20, 30, 40, 50, 60};
        bounds = b;
        topLow = 60;
    } else if (serialNo == 93 || (serialNo == 94 && !isOneOf(refNo, {"122", "126", "128"}))) {
        static constexpr std::initializer_list<int> b = {20, 26, 35, 45, 60, 70};
        bounds = b;
        topLow = 60;
    } else if (serialNo == 94) {
        static constexpr std::initializer_list<int> b = {20, 25, 40, 50, 60, 70};
        bounds = b;
        topLow = 60;
    } else if (serialNo == 96 || (serialNo == 97 && !isOneOf(refNo, {"188", "194", "196"}))) {
        static constexpr std::initializer_list<int> b = {1200, 1560, 2100, 2700, 3600, 4200};
        bounds = b;
        topLow = 3600;
    } else if (serialNo == 97) {
        static constexpr std::initializer_list<int> b = {1200, 1500, 2400, 3000, 3600, 4200};
        bounds = b;
        topLow = 3600;
    } else {
        return std::nullopt;
    }
    int low = 0;
    for (int high : bounds) {
        if (speed <= high)
            return SpeedBand{low, high};
        low = high;
    }
    // Above the last bound the band is {topLow, 0}.
    return SpeedBand{topLow, 0};
}

double ViBandValue(int serialType, int serialNo, int refTableNo, double idealVi)
{
    // Returns the value whose bound is the first one at or above idealVi, or the extra last value
    // when all bounds are passed. For example, the default bands turn 2.9 into 3.0 and 4.2 into
    // 4.8.
    auto pick = [idealVi](std::initializer_list<double> bounds, std::initializer_list<double> values) {
        auto v = values.begin();
        for (double b : bounds) {
            if (idealVi <= b)
                return *v;
            ++v;
        }
        return *v;
    };
    double vi;
    if (serialType == 5)
        vi = pick({1.8, 2.2, 2.7, 3.25}, {1.6, 2.0, 2.4, 3.0, 3.5});
    else if (serialType == 9 && inAny(serialNo, {93, 96, 97}))
        vi = pick({1.75, 2.15}, {100.0, 200.0, 300.0});
    else if (serialType == 9 && serialNo == 94)
        vi = pick({2.15, 3.0}, {100.0, 200.0, 300.0});
    else if (serialType == 9)
        vi = pick({2.4, 2.8, 3.25, 3.95}, {2.2, 2.6, 3.0, 3.5, 4.4});
    else if (serialNo == 8 || serialNo == 9)
        vi = pick({2.6, 3.25}, {2.2, 3.0, 3.5});
    else
        vi = pick({2.4, 2.8, 3.25, 4.15}, {2.2, 2.6, 3.0, 3.5, 4.8});
    // With property table 3, the lowest band of 2.2 is raised to 2.6. Types 8 and 2 then always
    // get 3.5, whatever the band.
    if (vi == 2.2 && refTableNo == 3)
        vi = 2.6;
    if (serialType == 8 || serialType == 2)
        vi = 3.5;
    return vi;
}

double PowerFactorOfCurve(double x, bool lowerBy2)
{
    // A curve that gives no number is a damaged model row, not a low power
    // factor.
    double pf = RequireFinitePowerFactorCurve(PowerFactorCurveAt(ratingState().PF_X, x));
    // The 2 is taken off before clamping. For example, a curve value of 71.5 lowered becomes 69.5
    // and is held at 70; 96 becomes 95.
    if (lowerBy2)
        pf -= 2.0;
    if (pf <= 70.0)
        pf = 70.0;
    else if (pf >= 95.0)
        pf = 95.0;
    return pf;
}

double MotorHeatLoss(double motorEfficiency, double powerKW, double dischTemp)
{
    const AppState& a = appState();
    const double full = (1.0 - motorEfficiency) * powerKW * kWPerKW;
    double heat = full;
    // Inside the open temperature window the full loss is scaled by the position in the window and
    // the percentage span. For example, a window of 60 .. 80, a discharge of 70 and percentages 0
    // and 100 give half the full loss. At or outside the bounds the full loss is kept.
    if (a.HeatLoss_TempStart < dischTemp && dischTemp < a.HeatLoss_TempEnd)
        heat = full * (dischTemp - a.HeatLoss_TempStart) / (a.HeatLoss_TempEnd - a.HeatLoss_TempStart) *
               (a.HeatLoss_PercentEnd - a.HeatLoss_PercentStart) / 100.0;
    // A motor cannot give off negative heat: a ramp whose end percentage lies
    // below its start (or an efficiency above 1) is held at 0.
    return std::isfinite(heat) ? std::max(heat, 0.0) : 0.0;
}

void FillPerformanceTableCells(bool economizer, bool stored)
{
    TableCellRules rules;
    // The stored flag drives both Imperial plain-cycle rules together.
    rules.imperialPlainWithoutEcoShare = stored;
    rules.imperialPlainLiquidEmpty = stored;
    FillTableCellResults(economizer, rules);
}
