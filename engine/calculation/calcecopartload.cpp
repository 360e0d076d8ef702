#include "engine/calculation/calcecopartload.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingformport.h"
#include "engine/base/seriesgroup.h"
#include "engine/calculation/calccommon.h"
#include "engine/calculation/calcperformance.h"
#include "engine/calculation/dischargesearch.h"
#include "engine/calculation/ecopoint.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/fitting/storedpoly.h"

#include <cmath>
#include <initializer_list>

namespace {

// Bound of each stage of the liquid outlet search.
constexpr int kMaxOutletSteps = 400;

bool inTextRange(const QString& s, const char* lo, const char* hi)
{
    return QString::compare(s, QLatin1String(lo), Qt::CaseSensitive) >= 0 &&
           QString::compare(s, QLatin1String(hi), Qt::CaseSensitive) <= 0;
}

QString stopped(const QString& reason)
{
    return CalcStoppedMessage(reason);
}

class EcoPartLoadRun {
public:
    EcoPartLoadRun(RatingFormPort& port) : form(port), rs(ratingState()), app(appState()) {}
    RunStatus run();

private:
    RunStatus polynomials();
    RunStatus economizerOutlet();
    void withoutEconomizer();
    void liquidInjection();
    void oilCircuit();
    void efficiencies();

    double eval(const QString& code, const QString& eco, const QString& partLoad)
    {
        return EvalPoly15(rs.CurRefNo, rs.CurModelNo, code, QStringLiteral("50"), partLoad, eco, rs.WorkTE, rs.WorkTC);
    }
    double eval(const QString& code, const QString& eco) { return eval(code, eco, PartLoadText(rs.PartLoad)); }
    // Liquid enthalpy at (T, CondPressure); the saturated liquid when
    // `saturated` (no subcooling).
    double liquidAt(double T, bool saturated) { return g.liquidH(rs.CondPressure, T, saturated); }
    // The useful capacity of the cooling capacity: the same flow between
    // the useful instead of the actual suction enthalpy and the liquid.
    // The suction mass flow that gives the cooling capacity with the rating
    // cycle's enthalpy difference, at the suction gas volume.
    double mainFlowOfCooling()
    {
        return g.div(kKcalPerW * rs.CoolingCapacity, rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy,
                     "the enthalpy difference of the rating cycle") *
               g.div(rs.RatingSpecVolume, rs.SuctionSpecVolume, "the suction specific volume");
    }
    double usefulOfCooling()
    {
        return (rs.UsefulSuctionEnthalpy - rs.LiquidEnthalpy) *
               g.div(rs.CoolingCapacity, rs.SuctionEnthalpy - rs.LiquidEnthalpy, "the suction enthalpy difference");
    }
    bool storedSeries() const { return inAny(app.SerialNo, {2, 8, 9, 14, 15, 22, 131, 132}); }
    bool heatLossSeries() const
    {
        return inAny(app.SerialNo, {2, 8, 9, 14, 15}) || rs.CurRefNo == QLatin1String("212");
    }
    bool teSeries() const { return inAny(app.SerialNo, {14, 15}) || rs.CurRefNo == QLatin1String("212"); }
    void heatLoss();

    RatingFormPort& form;
    RatingState& rs;
    AppState& app;
    CalcGuard g;
    bool economizer = false;
    int ecoKind = -1;
    double F = 1.0;
    double D = 0;   // the entered subcooling
    double Qe = 0;  // economizer duty, W
};

RunStatus EcoPartLoadRun::run()
{
    economizer = form.chkIsEconomiserChecked();
    ecoKind = form.ComboEcoKindItemIndex();

    // Polynomials.
    if (RunStatus st = polynomials(); !st)
        return st;

    // The model row.
    FilterModelTableTo(rs.CurModelNo);

    // Motor efficiency at part load.
    const double L = rs.PartLoad * 100.0;
    rs.MotorEfficiency =
        (app.PartLoad_Motor_Effect_A * L * L + app.PartLoad_Motor_Effect_B * L + app.PartLoad_Motor_Effect_C) / 100.0;
    rs.CompressorPower = rs.PowerInput;

    // States. The suction entry is a superheat only in superheat mode; a
    // suction gas temperature gives the superheat over WorkTE (taking the
    // temperature itself as the superheat would rate another point).
    const double Ps = rs.EvapPressure, Pd = rs.CondPressure;
    rs.SuctionSuperheat = EnteredSuctionSuperheat(rs);
    CalcCycleStates(g);
    if (!g)
        return g.status();
    if (!(rs.EcoPressure > 0))
        return RunStatus::failure(
            stopped(QStringLiteral("the stored polynomials give no intermediate pressure for "
                                   "this model")));
    SetEcoSaturation(g, rs.EcoPressure);
    rs.AutoLiquidTemp = rs.SatEcoTemp + app.ECO_SH;

    // Subcooling: the rating data's; the entered one kept apart. "Auto"
    // liquid has none entered: the rating data's stands for it.
    rs.Subcooling = rs.RefRatingSC;
    if (rs.AutoLiquidFlag)
        D = rs.RefRatingSC;
    else
        D = EnteredSubcooling();

    // Economizer side.
    const TStateResult gas = g.vapourState(rs.EcoPressure, rs.SatEcoTemp + app.ECO_SH);
    rs.EcoGasEnthalpy = gas.H;
    rs.EcoGasEntropy = gas.S;
    rs.EcoMassFlow = g.div(rs.EcoPolyFlow, gas.V, "the specific volume of the economizer gas");
    Qe = (rs.EcoGasEnthalpy - rs.RatingLiquidEnthalpy) * rs.EcoMassFlow / kKcalPerW;
    // Every subcooling here is counted from the bubble point at the
    // condensing pressure: for a blend WorkTC is the dew temperature, and
    // WorkTC - subcooling could lie inside the glide, warmer than any liquid.
    rs.LiquidEnthalpy = liquidAt(rs.CondBubbleTemp - rs.Subcooling, rs.Subcooling <= 0);
    if (!g)
        return g.status();

    // Flows and capacities.
    rs.MainMassFlow =
        g.div((rs.PolyCapacity - Qe / 1000.0) * kKcalPerKW, rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy,
              "the enthalpy difference of the rating cycle") *
        g.div(rs.RatingSpecVolume, rs.SuctionSpecVolume, "the suction specific volume");
    rs.CoolingCapacity = (rs.SuctionEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / kKcalPerW + Qe;
    rs.UsefulCapacity = (rs.UsefulSuctionEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / kKcalPerW + Qe;
    rs.TotalMassFlow = rs.MainMassFlow + rs.EcoMassFlow;
    if (!g)
        return g.status();

    // Two-stage isentrope (entropy taken x 1.01).
    rs.IsenEcoEnthalpy = TwoStageEfficiency(g, rs.PowerInput, "the power input");
    if (!g)
        return g.status();

    // With or without economizer.
    if (economizer) {
        if (RunStatus st = economizerOutlet(); !st)
            return st;
    } else {
        withoutEconomizer();
        if (!g)
            return g.status();
    }

    // Discharge temperature.
    rs.CompressorPower = rs.PowerInput;
    const double hd =
        g.div(std::fabs(rs.IsenDischEnthalpy - rs.SuctionEnthalpy), rs.StageEfficiency, "the compression efficiency") +
        rs.SuctionEnthalpy;
    if (!g)
        return g.status();
    if (RunStatus st = CalcDischargeTemperature(hd); !st)
        return st;

    // Volume ratio and pressure ratio.
    rs.PressureRatio = g.div(Pd, Ps, "the suction pressure");
    rs.IdealVi = StoredSeriesVi(
        app.SerialNo,
        g.pow(rs.PressureRatio, g.div(1.0, rs.RefK_Value, "the isentropic exponent"), "the pressure ratio"));
    if (!g)
        return g.status();

    // Liquid injection, oil circuit, efficiencies.
    liquidInjection();
    if (!g)
        return g.status();
    oilCircuit();
    if (!g)
        return g.status();
    efficiencies();
    if (!g)
        return g.status();

    // The limit check after this run looks at Subcooling: the point was
    // rated for the subcooling entered (the rating data's served the cycle
    // above), so that is the one the check must see.
    if (!rs.AutoLiquidFlag)
        rs.Subcooling = D;

    // The table cell of the point.
    FillPerformanceTableCells(economizer, true);
    return RunStatus::success();
}

RunStatus EcoPartLoadRun::polynomials()
{
    rs.CurRefNo = DMAllData().tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
    rs.CurModelNo = DMAllData().tbModel.FieldByName(QStringLiteral("ModelNo")).AsString();
    rs.EcoPolyFlow = 0;
    rs.EvapPressure = g.satByT(rs.WorkTE).ABSPRESS2;
    rs.CondPressure = g.satByT(rs.WorkTC).ABSPRESS2;
    if (!g)
        return g.status();
    F = rs.SupplyHz != 50 ? app.Hz60Const : 1.0;
    const QString one = QStringLiteral("1"), zero = QStringLiteral("0");

    if (inAny(app.SerialNo, {2, 8, 9, 22, 131, 132})) {
        rs.PowerInput = eval(QStringLiteral("P"), one) * F;
        rs.PolyCapacity = eval(QStringLiteral("Q"), one) * F;
        rs.EcoPolyFlow = eval(QStringLiteral("Vc"), one) * F;
        if (rs.EcoPolyFlow == 0)
            rs.PowerInput = eval(QStringLiteral("P"), zero) * F;
        if (EcoPressureFromVolumeRatio(rs.CurModelNo)) {
            const auto pe = EconomizerPressure(0, rs.EvapPressure, rs.CondPressure, rs.ModelV_Ratio, rs.RefK_Value,
                                               rs.ActiveP_Const);
            if (!pe)
                return RunStatus::failure(
                    stopped(QStringLiteral("the model's volume ratio gives no intermediate "
                                           "pressure")));
            rs.EcoPressure = *pe;
        } else {
            rs.EcoPressure = eval(QStringLiteral("Pm"), one, QStringLiteral("100"));
        }
    } else if (teSeries()) {
        if (rs.WorkTE <= -15) {
            rs.PowerInput = eval(QStringLiteral("P"), one) * F;
            rs.PolyCapacity = eval(QStringLiteral("Q"), one) * F;
        } else {
            rs.PowerInput = eval(QStringLiteral("Pte"), zero) * F;
            rs.PolyCapacity = eval(QStringLiteral("Qte"), zero) * F;
        }
        rs.EcoPolyFlow = eval(QStringLiteral("Vc"), one) * F;
        rs.EcoPressure = eval(QStringLiteral("Pm"), one, QStringLiteral("100"));
    } else {
        // No stored sets are chosen for this series: the figures of an
        // earlier point must not be shown as this one's.
        return RunStatus::failure(stopped(QStringLiteral("no stored polynomials are chosen for this series")));
    }
    // Stored sets exist for some part loads only; any other part load finds
    // no row and would read as zero power and capacity.
    if (!(rs.PowerInput > 0) || !(rs.PolyCapacity > 0))
        return RunStatus::failure(stopped(QStringLiteral("the performance data of the model hold no stored set for a "
                                                         "part load of %1 %")
                                              .arg(PartLoadText(rs.PartLoad))));
    return RunStatus::success();
}

RunStatus EcoPartLoadRun::economizerOutlet()
{
    const double dh = g.div(kKcalPerW * Qe, rs.MainMassFlow, "the suction mass flow");
    if (!g)
        return g.status();
    const double hT = rs.RatingLiquidEnthalpy - dh;
    const bool autoLiquid = rs.AutoLiquidFlag;
    const double T0 = rs.CondBubbleTemp - (autoLiquid ? rs.Subcooling : D);
    const double firstTarget = autoLiquid ? hT : rs.LiquidEnthalpy - dh;
    const bool saturated = rs.Subcooling <= 0;

    // Down by 5 K, up by 1 K, down by 0.1 K, on the liquid's own enthalpy
    // (with the rating data's subcooling of 0 the saturated liquid would not
    // move with T and the search could not end).
    int n5 = 0, n1 = 0, n01 = 0;
    auto T = [&] { return T0 - 5.0 * n5 + n1 - 0.1 * n01; };
    auto fail = [&] {
        g.fail(
            stopped(QStringLiteral("the liquid temperature leaving the economizer could not be found in the "
                                   "refrigerant property tables")));
    };
    double h = liquidAt(T(), false);
    while (g && h > firstTarget) {
        if (++n5 > kMaxOutletSteps)
            fail();
        else
            h = liquidAt(T(), false);
    }
    while (g && h < hT) {
        if (++n1 > kMaxOutletSteps)
            fail();
        else
            h = liquidAt(T(), false);
    }
    while (g && h > hT) {
        if (++n01 > kMaxOutletSteps)
            fail();
        else
            h = liquidAt(T(), false);
    }
    if (!g)
        return g.status();
    const double t = T();

    if (autoLiquid) {
        rs.EcoLiquidOutTemp = t;
        rs.EcoCapacity = Qe;
        return RunStatus::success();
    }
    rs.EcoLiquidOutTemp = rs.CondBubbleTemp - D;
    const double h1 = liquidAt(rs.CondBubbleTemp - D, saturated);
    const double h2 = liquidAt(t, saturated);
    rs.CoolingCapacity = (rs.SuctionEnthalpy - h1) *
                         g.div(rs.CoolingCapacity, rs.SuctionEnthalpy - h2, "the suction enthalpy difference");
    rs.UsefulCapacity = (rs.UsefulSuctionEnthalpy - h1) *
                        g.div(rs.UsefulCapacity, rs.UsefulSuctionEnthalpy - h2, "the useful enthalpy difference");
    rs.EcoCapacity = (rs.EcoGasEnthalpy - h1) * g.div(Qe, rs.EcoGasEnthalpy - h2, "the economizer enthalpy difference");
    return g.status();
}

void EcoPartLoadRun::withoutEconomizer()
{
    const double ratingDh = rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy;
    if (teSeries() && rs.WorkTE > -15) {
        rs.EcoLiquidOutTemp = rs.CondBubbleTemp - rs.Subcooling;
        rs.LiquidEnthalpy = liquidAt(rs.EcoLiquidOutTemp, rs.Subcooling <= 0);
        rs.CoolingCapacity = (rs.SuctionEnthalpy - rs.LiquidEnthalpy) *
                             g.div(rs.PolyCapacity * 1000.0, ratingDh, "the enthalpy difference of the rating cycle");
        rs.UsefulCapacity = usefulOfCooling();
        rs.MainMassFlow = mainFlowOfCooling();
        rs.TotalMassFlow = rs.MainMassFlow;
        rs.EcoCapacity = 0;
        rs.EcoMassFlow = 0;
        rs.StageEfficiency = g.div(std::fabs(rs.SuctionEnthalpy - rs.IsenDischEnthalpy) * rs.MainMassFlow,
                                   rs.PowerInput, "the power input") /
                             kKcalPerKW;
        return;
    }

    rs.EcoLiquidOutTemp = rs.CondBubbleTemp - D;
    rs.LiquidEnthalpy = liquidAt(rs.CondBubbleTemp - D, D <= 0);
    rs.PowerInput = eval(QStringLiteral("P"), rs.EcoPolyFlow == 0 ? QStringLiteral("0") : rs.EcoFlag);
    if (rs.SupplyHz == 60)
        rs.PowerInput *= app.Hz60Const;
    SetSingleStageEfficiency(g, kTwoStageEntropyFactor, rs.PowerInput, "the power input");
    if (storedSeries()) {
        rs.TotalMassFlow -= rs.EcoMassFlow;
        rs.CoolingCapacity = (rs.PolyCapacity * 1000.0 - Qe) * g.div(rs.SuctionEnthalpy - rs.LiquidEnthalpy, ratingDh,
                                                                     "the enthalpy difference of the rating cycle");
        rs.UsefulCapacity = usefulOfCooling();
    } else {
        rs.CoolingCapacity = eval(QStringLiteral("Q"), rs.EcoFlag) * 1000.0;
        if (rs.SupplyHz == 60)
            rs.CoolingCapacity *= app.Hz60Const;
        rs.UsefulCapacity = usefulOfCooling();
        rs.MainMassFlow = mainFlowOfCooling();
        rs.TotalMassFlow = rs.MainMassFlow;
    }
    rs.EcoCapacity = 0;
    rs.EcoMassFlow = 0;
}

void EcoPartLoadRun::heatLoss()
{
    const auto heat = StoredSeriesMotorHeat(rs.MotorEfficiency, rs.CompressorPower, rs.CalcDischTemp);
    if (!heat) {
        g.fail(stopped(QStringLiteral("the start and end temperatures of the motor heat loss are equal")));
        return;
    }
    SetMotorCooling(g, *heat, rs.EcoH1);
    rs.UsefulCapacity += rs.MotorCoolingHeat;  // both in W
}

void EcoPartLoadRun::liquidInjection()
{
    rs.MotorCoolingHeat = 0;
    const bool above = rs.CalcDischTemp > rs.DischTempEntry;
    if (!above || (ecoKind != 0 && ecoKind != 1))
        return;
    if (heatLossSeries())
        heatLoss();
    if (ecoKind != 0 || !g)
        return;

    const double Ps = rs.EvapPressure, Pd = rs.CondPressure;
    const double perKg = g.div(rs.PowerInput * kKcalPerKW, rs.MainMassFlow, "the suction mass flow");
    const double hD1 = g.vapourH(Pd, rs.CalcDischTemp - 0.01);
    const double Qd1 = (perKg + rs.SuctionEnthalpy - hD1) * rs.MainMassFlow / kKcalPerKW;
    const TStateResult entry = g.vapourState(Pd, rs.DischTempEntry);
    rs.OilCoolerCapacity = (perKg + rs.SuctionEnthalpy - entry.H) * rs.MainMassFlow / kKcalPerKW;
    if (economizer)
        rs.OilCoolerCapacity -= Qd1;
    rs.InjectionPressure =
        Ps * g.pow(rs.ModelM_Ratio, rs.RefK_Value, "the model's injection ratio") + (Pd - Ps) * rs.ActiveP_Const;
    if (!g)
        return;
    const TSatByPResult& sat = g.satByP(rs.InjectionPressure);
    rs.EcoH1 = sat.H1;  // the saturation temperature stays that of the economizer
    rs.EcoH2 = sat.H2;
    rs.EcoS2 = sat.S2;
    const double hL = rs.EcoH1;
    rs.RatingLiquidEnthalpy = g.liquidH(Pd, rs.AutoLiquidTemp);
    SetSingleStageEfficiency(g, 1.0, rs.CompressorPower, "the compressor power");
    const double hI = g.statePS(rs.InjectionPressure, rs.SuctionEntropy).H;
    rs.Stage1Enthalpy =
        g.div(hI - rs.SuctionEnthalpy, rs.StageEfficiency, "the compression efficiency") + rs.SuctionEnthalpy;
    rs.IsenEcoEnthalpy = rs.Stage1Enthalpy;
    const double hE2 = g.statePS(rs.EcoPressure, entry.S).H;
    rs.OilInjectionFlow =
        g.div(rs.OilCoolerCapacity * kKcalPerKW, hE2 - hL, "the enthalpy difference of the oil-cooling injection");
    rs.OilInjectionFlowUsed = rs.OilInjectionFlow;
    rs.TotalMassFlow = rs.MainMassFlow + rs.EcoMassFlow + rs.OilInjectionFlowUsed + rs.MotorInjectionFlow;
    const double w = g.div(std::fabs(hI - rs.SuctionEnthalpy), rs.StageEfficiency, "the compression efficiency");
    rs.InjectionExtraPower =
        (w * rs.MainMassFlow + (perKg - w) * (rs.TotalMassFlow - rs.EcoMassFlow)) / kKcalPerKW - rs.CompressorPower;
}

void EcoPartLoadRun::oilCircuit()
{
    const double Pd = rs.CondPressure;
    SetOilVolumeFlow(g);
    if (!(rs.CalcDischTemp > rs.DischTempEntry)) {
        ClearOilCooler();
        return;
    }
    rs.OilCoolerCapacity =
        (g.vapourH(Pd, rs.CalcDischTemp - 0.01) - g.vapourH(Pd, rs.DischTempEntry)) * rs.MainMassFlow / kKcalPerKW;
    if (g)
        SetOilCoolerOutlet(g);
}

void EcoPartLoadRun::efficiencies()
{
    rs.SuctionVolumeFlow = rs.MainMassFlow * rs.SuctionSpecVolume;
    const double std50 = DMAllData().tbModel.FieldByName(QStringLiteral("Std_50Hz_Volume")).AsFloat();
    // A model without a displacement has no volumetric efficiency (not that
    // of the point rated before).
    rs.VolumetricEfficiency = 0;
    if (std50 > 0)
        rs.VolumetricEfficiency = g.div(rs.SuctionVolumeFlow, std50 * F, "the displacement") * 100.0;

    // The efficiency shown is that of the true isentrope. The entropy factor
    // 1.01 of the stage efficiency above (where it cancels in the discharge
    // temperature) would add some 4 kcal/kg to an isentropic work of 6 to 10
    // and show efficiencies above 100 %.
    SetIsentropicEfficiency(g, rs.EcoPressure, 1.0);

    // Last point.
    rs.PowerFactor = StdPowerFactorPercent(app.StdPF);
    app.PointPower = rs.PowerInput * 1000.0;
    app.PointCapacity = rs.CoolingCapacity;
    app.PointCurrent = MotorCurrentOf(g, rs.PowerInput, rs.SupplyVolt, rs.PowerFactor);
    app.PointMassFlow = rs.TotalMassFlow;
    rs.HeatRejection = rs.PowerInput * 1000.0 + rs.CoolingCapacity;
}

}  // namespace

RunStatus CalcPerformanceEcoPartLoad()
{
    RatingFormPort* form = ratingForm();
    if (!form)
        return RunStatus::failure(noRatingFormMessage());
    return GuardTableErrors([form] {
        EcoPartLoadRun run(*form);
        return run.run();
    });
}

bool EcoPressureFromVolumeRatio(const QString& modelNo)
{
    return inTextRange(modelNo, "2359", "2361") || inTextRange(modelNo, "2362", "2364") ||
           inTextRange(modelNo, "2369", "2371") || inTextRange(modelNo, "2999", "3001");
}

double StoredSeriesVi(int serialNo, double idealVi)
{
    if (serialNo == 2 || serialNo == 9)
        return 3.5;
    if (idealVi <= 2.4)
        return 2.2;
    if (idealVi <= 2.8)
        return 2.6;
    if (idealVi <= 3.25)
        return 3.0;
    if (idealVi <= 4.15)
        return 3.5;
    return 4.8;
}

std::optional<double> StoredSeriesMotorHeat(double motorEfficiency, double powerKW, double dischTemp)
{
    const AppState& a = appState();
    const double span = a.HeatLoss_TempEnd - a.HeatLoss_TempStart;
    if (span == 0.0)
        return std::nullopt;
    const double heat = (1.0 - motorEfficiency) * powerKW * (dischTemp - a.HeatLoss_TempStart) / span *
                        (a.HeatLoss_PercentEnd - a.HeatLoss_PercentStart) / 100.0 * kWPerKW;
    return std::isfinite(heat) ? std::max(heat, 0.0) : 0.0;
}
