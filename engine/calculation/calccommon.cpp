/*
 * Shared helpers for the calculation routines: a guard that collects the first fault of a run, and
 * steps that read and write the shared RatingState and AppState. The guard wraps divisions, powers
 * and refrigerant lookups. On a fault it returns 0 or the zero record instead of stopping, so
 * callers check it after each block. Its lookups return references into propertyResults(), which
 * the next lookup of the same kind overwrites. CalcCycleStates or CalcRatingCycleStates must run
 * before the efficiency, discharge and oil steps, which read the SuctionEnthalpy, SuctionEntropy
 * and CondPressure set there.
 */
#include "engine/calculation/calccommon.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/seriesgroup.h"
#include "engine/data/datamodule.h"

#include <cmath>

// The reason goes in unchanged, so callers pass a clause that continues the sentence, such as
// "<what> is zero".
QString CalcStoppedMessage(const QString& reason)
{
    return QStringLiteral("The calculation was stopped: ") + reason +
           QStringLiteral(".\r\nPlease check the operating conditions and the data of the model.");
}

namespace {

QString stopped(const QString& reason)
{
    return CalcStoppedMessage(reason);
}

// Pressures are held on the kgf scale and shown in bar absolute with two decimals; temperatures
// get one decimal.
QString at(double P, double T)
{
    return FormatFloat(QStringLiteral("0.00"), P * kKgfToBar) + QStringLiteral(" bar(a), ") +
           FormatFloat(QStringLiteral("0.0"), T) + QStringLiteral(" deg C");
}

bool emptyState(const TStateResult& r)
{
    // The lookups leave the whole record zero when the pressure lies outside
    // the tables or no tables are open; a real state has a positive volume,
    // and a two-phase one positive saturated volumes.
    return r.V == 0.0 && r.V1 == 0.0 && r.V2 == 0.0;
}

}  // namespace

QString noPropertyStateMessage(const QString& what)
{
    return stopped(QStringLiteral("the refrigerant property tables give no state ") + what);
}

RunStatus CalcGuard::status() const
{
    return ok() ? RunStatus::success() : RunStatus::failure(m_message);
}

void CalcGuard::fail(const QString& message)
{
    // ok() tests only whether the message is empty, so an empty message is replaced by a generic
    // one. Without that, a failure reported with no text would leave the guard looking successful.
    if (m_message.isEmpty())
        m_message = message.isEmpty() ? stopped(QStringLiteral("an unknown fault")) : message;
}

double CalcGuard::div(double num, double den, const char* what)
{
    // A NaN divisor fails the equality test but not the isfinite test, so both are needed. A
    // failed guard still divides and returns values, so results are only meaningful while ok()
    // holds.
    if (den == 0.0 || !std::isfinite(den)) {
        fail(stopped(QString::fromUtf8(what) + QStringLiteral(" is zero")));
        return 0.0;
    }
    const double q = num / den;
    // This catches a non-finite numerator or an overflow. For example, 1e308 / 1e-10 gives
    // infinity and records "gives no finite value".
    if (!std::isfinite(q)) {
        fail(stopped(QString::fromUtf8(what) + QStringLiteral(" gives no finite value")));
        return 0.0;
    }
    return q;
}

double CalcGuard::finite(double value, const char* what)
{
    if (!std::isfinite(value)) {
        fail(stopped(QString::fromUtf8(what) + QStringLiteral(" gives no finite value")));
        return 0.0;
    }
    return value;
}

double CalcGuard::pow(double a, double b, const char* what)
{
    // The negated comparison also rejects a NaN base. A base of 0, such as a zero pressure ratio,
    // records a fault instead of returning 0 or infinity from std::pow.
    if (!(a > 0.0) || !std::isfinite(a) || !std::isfinite(b)) {
        fail(stopped(QString::fromUtf8(what) + QStringLiteral(" is not positive")));
        return 0.0;
    }
    return finite(std::pow(a, b), what);
}

const TSatByPResult& CalcGuard::satByP(double P)
{
    // The lookup must run before the record is read. Both saturated volumes being zero is the
    // empty-record marker, the same convention emptyState uses.
    CalcSaturationByP(P);
    const TSatByPResult& r = propertyResults().SatByP;
    if (r.V1 == 0.0 && r.V2 == 0.0)
        fail(noPropertyStateMessage(QStringLiteral("at the saturation pressure ") +
                                    FormatFloat(QStringLiteral("0.00"), P * kKgfToBar) + QStringLiteral(" bar(a)")));
    return r;
}

const TSatByTResult& CalcGuard::satByT(double T)
{
    CalcSaturationByT(T);
    const TSatByTResult& r = propertyResults().SatByT;
    if (r.V1 == 0.0 && r.V2 == 0.0)
        fail(noPropertyStateMessage(QStringLiteral("at the saturation temperature ") +
                                    FormatFloat(QStringLiteral("0.0"), T) + QStringLiteral(" deg C")));
    return r;
}

const TStateResult& CalcGuard::statePT(double P, double T)
{
    CalcStatePT(P, T);
    const TStateResult& r = propertyResults().StatePT;
    if (emptyState(r))
        fail(noPropertyStateMessage(QStringLiteral("at ") + at(P, T)));
    return r;
}

const TStateResult& CalcGuard::statePS(double P, double S)
{
    CalcStatePS(P, S);
    const TStateResult& r = propertyResults().StatePS;
    if (emptyState(r))
        fail(noPropertyStateMessage(QStringLiteral("at ") + FormatFloat(QStringLiteral("0.00"), P * kKgfToBar) +
                                    QStringLiteral(" bar(a) and the entropy ") +
                                    FormatFloat(QStringLiteral("0.0000"), S)));
    return r;
}

double CalcGuard::vapourH(double P, double T)
{
    const TStateResult& r = statePT(P, T);
    // A two-phase record's H is a mixture value, so the saturated vapour H2 stands in for it.
    return r.isTwoPhase() ? r.H2 : r.H;
}

double CalcGuard::liquidH(double P, double T)
{
    const TStateResult& r = statePT(P, T);
    // The comparison with STC catches a record the tables class as superheated although T has only
    // reached the tabulated saturation temperature.
    return r.isTwoPhase() || T >= r.STC ? r.H1 : r.H;
}

double CalcGuard::liquidH(double P, double T, bool saturated)
{
    return saturated ? statePT(P, T).H1 : liquidH(P, T);
}

TStateResult CalcGuard::vapourState(double P, double T)
{
    // This takes a copy, so overwriting H, S and V leaves propertyResults() untouched. The copy's
    // other fields stay as the two-phase lookup gave them.
    TStateResult r = statePT(P, T);
    if (r.isTwoPhase()) {
        r.H = r.H2;
        r.S = r.S2;
        r.V = r.V2;
    }
    return r;
}

double StdPowerFactorPercent(double stdPF)
{
    // 0.9 gives 90 and 90 stays 90. Exactly 1.0 counts as a fraction and gives 100.
    return stdPF <= 1.0 ? stdPF * 100.0 : stdPF;
}

double PowerFactorCurveAt(const std::array<double, 10>& coeffs, double x)
{
    // xp runs through x^0 .. x^9. For example, coefficients {50, 2, 0, ...} at x = 3 give 50 + 2·3
    // = 56.
    double pf = 0, xp = 1;
    for (double c : coeffs) {
        pf += c * xp;
        xp *= x;
    }
    return pf;
}

double RequireFinitePowerFactorCurve(double curveValue)
{
    if (std::isfinite(curveValue))
        return curveValue;
    // The model table is touched only on failure, to name the current row through OfRow().
    TSafeTable& model = DMAllData().tbModel;
    throw RowValueError(QStringLiteral("the power-factor curve (fields 'PF_X0' to 'PF_X9'%1) gives no finite value at "
                                       "this point: its coefficients lie far beyond any power factor")
                            .arg(model.FieldByName(QStringLiteral("PF_X0")).OfRow()));
}

double MotorCurrentOf(CalcGuard& g, double powerKW, double volt, double powerFactorPercent)
{
    return MotorCurrentOf(g, powerKW, volt, powerFactorPercent, kPowerFactorPercent);
}

double MotorCurrentOf(CalcGuard& g, double powerKW, double volt, double powerFactor, double pfScale)
{
    // ThreePhaseCurrent decides which divisions go through this lambda. The divisor kind only
    // picks the label, so a zero voltage reports "the supply voltage is zero".
    auto div = [&g](double num, double den, CurrentDivisor d) {
        return g.div(num, den, d == CurrentDivisor::SupplyVolt ? "the supply voltage" : "the power factor");
    };
    return ThreePhaseCurrent(powerKW, volt, powerFactor, pfScale, div);
}

bool CurrentAtSpeedVoltage(int serialType, int serialNo)
{
    // Both serial-number ranges include their ends.
    return isFrequencyScrewGroup(serialType) || (serialNo >= 93 && serialNo <= 97) ||
           (serialNo >= 105 && serialNo <= 107);
}

double CurrentVoltageOfPoint(CalcGuard& g, const RatingFormPort& form)
{
    const AppState& app = appState();
    const RatingState& rs = ratingState();
    if (!CurrentAtSpeedVoltage(app.Serial_Type, app.SerialNo))
        return rs.SupplyVolt;
    // For example, SupplyVolt 400, CurRPM 40 and an entry maximum of 50 give 400 · 40 / 50 = 320
    // V. The product is formed in double.
    return g.div(static_cast<double>(rs.SupplyVolt) * rs.CurRPM, form.UpDownRPMMax(), "the top of the speed entry");
}

const TSatByPResult& SetEcoSaturation(CalcGuard& g, double P)
{
    RatingState& rs = ratingState();
    // After a failed lookup the zero record is still copied into RatingState, so callers must
    // check g before using these fields.
    const TSatByPResult& sat = g.satByP(P);
    rs.SatEcoTemp = sat.STC2;
    rs.EcoH1 = sat.H1;
    rs.EcoH2 = sat.H2;
    rs.EcoS2 = sat.S2;
    return sat;
}

void CalcRatingCycleStates(CalcGuard& g)
{
    RatingState& rs = ratingState();
    const double Ps = rs.EvapPressure;
    // The suction and rating states are copies from vapourState, so the later lookups cannot
    // overwrite them.
    const TStateResult suction = g.vapourState(Ps, rs.WorkTE + rs.SuctionSuperheat);
    rs.SuctionEnthalpy = suction.H;
    rs.SuctionEntropy = suction.S;
    rs.SuctionSpecVolume = suction.V;
    const TStateResult rating = g.vapourState(Ps, rs.WorkTE + rs.RefRatingSH);
    rs.RatingSuctionEnthalpy = rating.H;
    rs.RatingSpecVolume = rating.V;
    const TSatByTResult& cond = g.satByT(rs.WorkTC);
    rs.CondPressure = cond.ABSPRESS2;
    rs.EcoLiquidEnthalpy = cond.H1;
    // This liquid lookup uses the CondPressure set two lines up, so these steps must keep their
    // order.
    rs.RatingLiquidEnthalpy = g.liquidH(rs.CondPressure, rs.CondBubbleTemp - rs.RefRatingSC);
}

void CalcCycleStates(CalcGuard& g)
{
    CalcRatingCycleStates(g);
    RatingState& rs = ratingState();
    const TStateResult useful = g.vapourState(rs.EvapPressure, rs.WorkTE + rs.UsefulSuperheat);
    rs.UsefulSuctionEnthalpy = useful.H;
    rs.UsefulSpecVolume = useful.V;
}

double EnteredSubcooling()
{
    const RatingState& rs = ratingState();
    // For example, a bubble temperature of 40 with an entered liquid temperature of 35 gives 5 K.
    // In subcooling mode an entry of 5 gives 5 directly.
    return rs.SubcoolingMode ? rs.LiquidEntry : rs.CondBubbleTemp - rs.LiquidEntry;
}

void SetSingleStageEfficiency(CalcGuard& g, double entropyFactor, double powerKW, const char* powerName)
{
    RatingState& rs = ratingState();
    rs.IsenDischEnthalpy = g.statePS(rs.CondPressure, entropyFactor * rs.SuctionEntropy).H;
    // For example, |150 − 165| kcal/kg · 1000 kg/h = 15000, divided by 20 kW gives 750, and
    // dividing by 860 gives about 0.87.
    rs.StageEfficiency =
        g.div(std::fabs(rs.SuctionEnthalpy - rs.IsenDischEnthalpy) * rs.MainMassFlow, powerKW, powerName) / kKcalPerKW;
}

double TwoStageEfficiency(CalcGuard& g, double powerKW, const char* powerName)
{
    RatingState& rs = ratingState();
    const TStateResult first = g.statePS(rs.EcoPressure, kTwoStageEntropyFactor * rs.SuctionEntropy);
    // This is a mass-weighted mean temperature. For example, 200 kg/h at 10 °C plus 1000 kg/h at
    // 40 °C over 1200 kg/h gives (2000 + 40000) / 1200 = 35 °C.
    const double tMix =
        g.div(rs.EcoMassFlow * rs.SatEcoTemp + rs.MainMassFlow * first.T(), rs.TotalMassFlow, "the total mass flow");
    // A zero total flow leaves tMix at 0; returning here avoids looking up a state at that
    // meaningless temperature.
    if (!g)
        return 0.0;
    const TStateResult mix = g.vapourState(rs.EcoPressure, tMix);
    rs.IsenDischEnthalpy = g.statePS(rs.CondPressure, kTwoStageEntropyFactor * mix.S).H;
    rs.StageEfficiency = g.div(std::fabs(first.H - rs.SuctionEnthalpy) * rs.MainMassFlow +
                                   std::fabs(rs.IsenDischEnthalpy - mix.H) * rs.TotalMassFlow,
                               powerKW, powerName) /
                         kKcalPerKW;
    return g ? first.H : 0.0;
}

double SetDischargeHeat(CalcGuard& g, double powerKW)
{
    RatingState& rs = ratingState();
    // perKg is the shaft heat per kilogram of suction gas, in kcal/kg.
    const double perKg = g.div(powerKW * kKcalPerKW, rs.MainMassFlow, "the suction mass flow");
    rs.CalcDischEnthalpy = g.vapourH(rs.CondPressure, rs.CalcDischTemp - 0.01);
    rs.DischHeatExcess = (perKg + rs.SuctionEnthalpy - rs.CalcDischEnthalpy) * rs.MainMassFlow / kKcalPerKW;
    rs.ExpectedDischEnthalpy = g.vapourH(rs.CondPressure, rs.DischTempEntry);
    // For example, perKg 20, suction 150 and expected 165 kcal/kg give 5 kcal/kg, times the flow,
    // divided by 860.
    return (perKg + rs.SuctionEnthalpy - rs.ExpectedDischEnthalpy) * rs.MainMassFlow / kKcalPerKW;
}

void SetIsentropicEfficiency(CalcGuard& g, double midPressure, double entropyFactor)
{
    RatingState& rs = ratingState();
    const double S = entropyFactor * rs.SuctionEntropy;
    rs.IsenEndEnthalpy = g.statePS(rs.CondPressure, S).H;
    // An exact comparison: any difference between the flows counts as a second flow entering at
    // midPressure.
    if (rs.MainMassFlow != rs.TotalMassFlow) {
        rs.IsenMidEnthalpy = g.statePS(midPressure, S).H;
        rs.IsentropicWork = (rs.IsenMidEnthalpy - rs.SuctionEnthalpy) * rs.MainMassFlow +
                            (rs.IsenEndEnthalpy - rs.IsenMidEnthalpy) * rs.TotalMassFlow;
    } else {
        rs.IsentropicWork = (rs.IsenEndEnthalpy - rs.SuctionEnthalpy) * rs.TotalMassFlow;
    }
    // The work in kcal/h divided by kKcalPerW gives W. For example, 8600 / 0.86 = 10000 W against
    // 12.5 kW × 1000 gives 80 %.
    rs.IsentropicEfficiency = g.div(rs.IsentropicWork / kKcalPerW, rs.PowerInput * 1000.0, "the power input") * 100.0;
}

void SetMotorCooling(CalcGuard& g, double heatW, double liquidEnthalpy)
{
    RatingState& rs = ratingState();
    rs.MotorCoolingHeat = heatW;
    // For example, 1000 W × 0.86 = 860 kcal/h over (150 − 110) kcal/kg gives 21.5 kg/h.
    rs.MotorInjectionFlow =
        g.div(kKcalPerW * heatW, rs.SuctionEnthalpy - liquidEnthalpy, "the enthalpy difference of the motor injection");
}

void SetOilVolumeFlow(CalcGuard& g)
{
    RatingState& rs = ratingState();
    // fabs makes the order of the pressures irrelevant. For example, |15 − 3| − 9.7 = 2.3, over an
    // oil constant of 2.3 gives 1, plus 1 gives 2. A difference below the offset gives a flow
    // under 1.
    rs.OilVolumeFlow = g.div(std::fabs(rs.CondPressure - rs.EvapPressure) - kOilFlowPressureOffset,
                             appState().Oil_Const, "the oil constant") +
                       1.0;
}

void ClearOilCooler()
{
    RatingState& rs = ratingState();
    // These are shared fields, so zeroing them keeps an earlier point's oil figures from showing
    // with this one.
    rs.OilCoolerCapacity = 0;
    rs.OilCoolerOutTemp = 0;
    rs.InjectionExtraPower = 0;
    rs.OilInjectionFlowUsed = 0;
}

void SetOilCoolerOutlet(CalcGuard& g)
{
    RatingState& rs = ratingState();
    const AppState& app = appState();
    const double oilHeat = app.Oil_Ratio * app.Oil_Heat;
    rs.OilCoolerOutTemp = rs.DischTempEntry - g.div(kKcalPerW * rs.OilCoolerCapacity, rs.OilVolumeFlow * oilHeat,
                                                    "the oil flow or its heat capacity");
    // The clamp applies only when the first division succeeded. For example, entry 80 °C minus a
    // drop of 45 gives 35 °C, which is held at 40. The flow then becomes 0.86 · duty / oilHeat /
    // (80 − 40).
    if (g && rs.OilCoolerOutTemp < 40.0) {
        rs.OilCoolerOutTemp = 40.0;
        rs.OilVolumeFlow =
            g.div(g.div(kKcalPerW * rs.OilCoolerCapacity, oilHeat, "the oil heat capacity"), rs.DischTempEntry - 40.0,
                  "the difference between the expected discharge temperature and 40 deg C");
    }
}

void FilterModelTableTo(const QString& modelNo)
{
    TSafeTable& model = DMAllData().tbModel;
    const auto no = StrToInt(modelNo);
    // A text that is not a whole number filters on -1, which leaves the table without a record.
    model.FilterTo(QStringLiteral("ModelNo=") + (no ? QString::number(*no) : QStringLiteral("-1")));
    model.First();
}

void FillTableCellResults(bool economizer, const TableCellRules& rules)
{
    RatingState& rs = ratingState();
    const AppState& a = appState();
    auto& c = rs.TableCellResults;
    const QString f1 = QStringLiteral("0.0"), f2 = QStringLiteral("0.00"), f3 = QStringLiteral("0.000");
    // Capacity is in W and power in kW, hence the /1000. A zero power gives a COP of 0 instead of
    // a division. For example, 100000 W / 1000 / 25 = 4.000.
    const double cop = rs.PowerInput != 0.0 ? rs.CoolingCapacity / 1000.0 / rs.PowerInput : 0.0;
    // Cells are indexed from 1; index 0 is never written. The SI branch returns early.
    if (!isImperial()) {
        c[1] = FormatFloat(f1, rs.CoolingCapacity / 1000.0);
        c[2] = FormatFloat(f1, rs.PowerInput);
        c[3] = FormatFloat(f1, a.PointCurrent);
        c[4] = FormatFloat(f3, cop);
        c[5] = FormatFloat(f1, rs.MainMassFlow);
        c[6] = FormatFloat(f1, rs.TotalMassFlow);
        c[7] = FormatFloat(f1, rs.EcoLiquidOutTemp);
        c[8] = economizer ? FormatFloat(f2, rs.EcoCapacity / 1000.0) : QString();
        c[9] = economizer ? FormatFloat(f2, rs.EcoPressure * kKgfToBar) : QString();
        c[10] = rules.cell10SI ? *rules.cell10SI : FormatFloat(f2, rs.OilCoolerCapacity);
        return;
    }
    const bool lessEco = rules.imperialPlainWithoutEcoShare && !economizer;
    const bool liquidEmpty = rules.imperialPlainLiquidEmpty && !economizer;
    // For example, 100000 W less 10000 W of economizer gives 90 kW before conversion to kBtu/h.
    const double capacity = lessEco ? rs.CoolingCapacity - rs.EcoCapacity : rs.CoolingCapacity;
    c[1] = FormatFloat(f1, capacity / 1000.0 * kKWToKBtu);
    c[2] = FormatFloat(f1, rs.PowerInput);
    c[3] = FormatFloat(f1, a.PointCurrent);
    // Scaling the kW/kW ratio by kKWToKBtu gives the EER.
    c[4] = FormatFloat(f3, cop * kKWToKBtu);
    c[5] = FormatFloat(f1, rs.MainMassFlow * kKgToLb);
    c[6] = FormatFloat(f1, (lessEco ? rs.MainMassFlow : rs.TotalMassFlow) * kKgToLb);
    c[7] = liquidEmpty ? QString() : FormatFloat(f1, CelsiusToFahrenheit(rs.EcoLiquidOutTemp));
    c[8] = economizer ? FormatFloat(f2, rs.EcoCapacity / 1000.0 * kKWToKBtu) : QString();
    // Imperial pressure is shown in psi with one decimal, where SI uses bar with two.
    c[9] = economizer ? FormatFloat(f1, rs.EcoPressure * kKgfToPsi) : QString();
    // A fixed text from the rules replaces the formatted duty when it is set.
    c[10] = rules.cell10Imperial ? *rules.cell10Imperial : FormatFloat(f2, rs.OilCoolerCapacity * kKWToKBtu);
}
