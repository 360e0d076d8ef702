#include "engine/calculation/calcgroup2.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingformport.h"
#include "engine/calculation/calccommon.h"
#include "engine/calculation/calcgroupshared.h"
#include "engine/calculation/dischargesearch.h"
#include "engine/calculation/ecopoint.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/fitting/storedpoly.h"

#include <cmath>

namespace {

// Lowest oil cooler outlet temperature of these series (°C).
constexpr double kOilOutletFloor = 40.0;
// Below this liquid temperature (°C) the liquid enthalpy is taken on the
// saturation line.
constexpr double kLiquidStateFloor = 15.0;

// Items of ComboEcoKind.
constexpr int kInjectMotorAndChamber = 0;

// Enthalpy of the liquid at the condensing pressure and t = CondBubbleTemp −
// Subcooling: from the state at (CondPressure, t) (the saturated liquid when
// there is no subcooling) when `fromState`, else the saturated liquid at t.
double liquidEnthalpyAt(CalcGuard& g, bool fromState)
{
    const RatingState& rs = ratingState();
    const double t = rs.CondBubbleTemp - rs.Subcooling;
    if (!fromState)
        return g.satByT(t).H1;
    return g.liquidH(rs.CondPressure, t, rs.Subcooling <= 0);
}

// Pressure of the chamber injection port and its saturation state; the
// liquid temperature of the injection ("Auto" liquid), at least 5 K below
// the condensing temperature.
void injectionPort(CalcGuard& g)
{
    RatingState& rs = ratingState();
    rs.InjectionPressure =
        rs.EvapPressure * g.pow(rs.ModelM_Ratio, rs.RefK_Value, "the volume ratio of the injection port") +
        (rs.CondPressure - rs.EvapPressure) * rs.ActiveP_Const;
    if (!g)
        return;
    SetEcoSaturation(g, rs.InjectionPressure);
    rs.InjectionLiquidEnthalpy = rs.EcoH1;
    rs.AutoLiquidTemp = rs.SatEcoTemp + 5.0;
    if (rs.WorkTC - rs.AutoLiquidTemp < 5.0)
        rs.AutoLiquidTemp = rs.WorkTC - 5.0;
}

// Isentropic enthalpy at (P, S); the saturated vapour's H2 when the lookup
// gives an enthalpy of exactly 0.
double isentropicOrVapourH(CalcGuard& g, double P, double S)
{
    const TStateResult& r = g.statePS(P, S);
    return r.H == 0.0 ? r.H2 : r.H;
}

// The liquid injected for the oil cooler's duty, the same for both chamber
// injections: the single-stage isentrope over powerKW, the isentrope of the
// suction gas to the injection port, the gas of the expected discharge taken
// isentropically to portPressure, and OilInjectionFlow (and
// OilInjectionFlowUsed) that takes up OilCoolerCapacity between that gas and
// the injected liquid.
void oilInjectionFlow(CalcGuard& g, double powerKW, const char* powerName, double portPressure)
{
    RatingState& rs = ratingState();
    rs.EntryDischEntropy = g.vapourState(rs.CondPressure, rs.DischTempEntry).S;
    SetSingleStageEfficiency(g, 1.0, powerKW, powerName);
    rs.IsenInjectionEnthalpy = g.statePS(rs.InjectionPressure, rs.SuctionEntropy).H;
    rs.IsenInjectionDischEnthalpy = isentropicOrVapourH(g, portPressure, rs.EntryDischEntropy);
    if (!g)
        return;
    rs.OilInjectionFlow =
        g.div(rs.OilCoolerCapacity * kKcalPerKW, rs.IsenInjectionDischEnthalpy - rs.InjectionLiquidEnthalpy,
              "the enthalpy difference of the injected liquid");
    rs.OilInjectionFlowUsed = rs.OilInjectionFlow;
}

// Specific works (kcal/kg) of the power with injection: up to the injection
// port, |IsenInjectionEnthalpy - SuctionEnthalpy| / StageEfficiency; of the
// whole compression, CompressorPower x 860 / MainMassFlow.
struct InjectionWorks {
    double toPort = 0;
    double whole = 0;
};

InjectionWorks injectionWorks(CalcGuard& g)
{
    const RatingState& rs = ratingState();
    InjectionWorks w;
    w.toPort = g.div(std::fabs(rs.IsenInjectionEnthalpy - rs.SuctionEnthalpy), rs.StageEfficiency,
                     "the compression efficiency");
    w.whole = g.div(rs.CompressorPower * kKcalPerKW, rs.MainMassFlow, "the suction mass flow");
    return w;
}

// Liquid injected into the compression chamber with the economizer running
// (discharge above kGroup2ChamberInjectionTemp, ComboEcoKind item 0): it
// takes the oil cooler's duty and raises the power.
void chamberInjectionWithEconomizer(CalcGuard& g)
{
    RatingState& rs = ratingState();
    const double duty = SetDischargeHeat(g, rs.CompressorPower);
    rs.OilCoolerCapacity = duty - rs.DischHeatExcess;
    injectionPort(g);
    if (!g)
        return;
    rs.MainMassFlow = g.div(kKcalPerW * rs.PolyCapacity, rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy,
                            "the enthalpy difference of the rating cycle") *
                      g.div(rs.RatingSpecVolume, rs.SuctionSpecVolume, "the specific volume of the suction gas");
    oilInjectionFlow(g, rs.CompressorPower, "the compressor power", rs.EcoPressure);
    if (!g)
        return;
    rs.TotalMassFlow = rs.MainMassFlow + rs.EcoMassFlow + rs.OilInjectionFlowUsed;
    const InjectionWorks w = injectionWorks(g);
    if (!g)
        return;
    rs.InjectionExtraPower =
        ((w.whole - w.toPort) * (rs.TotalMassFlow - rs.EcoMassFlow) + w.toPort * rs.MainMassFlow) / kKcalPerKW -
        rs.CompressorPower;
    rs.PowerInput = rs.PowerInput + rs.InjectionExtraPower;
}

// Liquid injected into the compression chamber without economizer
// (ComboEcoKind item 0, discharge above the entered temperature).
void chamberInjectionWithoutEconomizer(CalcGuard& g)
{
    RatingState& rs = ratingState();
    const AppState& app = appState();
    injectionPort(g);
    if (!g)
        return;
    rs.Subcooling = rs.CondBubbleTemp - rs.AutoLiquidTemp;
    rs.LiquidEnthalpy = liquidEnthalpyAt(g, rs.CondBubbleTemp - rs.Subcooling >= kLiquidStateFloor);
    rs.EcoLiquidEnthalpy = g.liquidH(rs.CondPressure, rs.CondBubbleTemp - app.ECO_Load_Sucool);
    rs.EcoCapacity = (rs.EcoLiquidEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / kKcalPerW;
    oilInjectionFlow(g, rs.PowerInput, "the power input", rs.InjectionPressure);
    if (!g)
        return;
    rs.EcoMassFlow = rs.OilInjectionFlow;
    rs.TotalMassFlow = rs.MainMassFlow + rs.EcoMassFlow + rs.MotorInjectionFlow;
    const InjectionWorks w = injectionWorks(g);
    if (!g)
        return;
    rs.PowerInput = ((w.whole - w.toPort) * rs.TotalMassFlow + w.toPort * rs.MainMassFlow) / kKcalPerKW;
    rs.InjectionExtraPower = rs.PowerInput - rs.CompressorPower;
    rs.ViBasePower = rs.PowerInput;
}

RunStatus calcGroup2Or15(bool group15)
{
    RatingState& rs = ratingState();
    AppState& app = appState();
    RatingFormPort* form = nullptr;
    if (const RunStatus st = BeginStoredPolyRun(form); !st)
        return st;
    const bool economizer = form->chkIsEconomiserChecked();
    const int k = form->ComboEcoKindItemIndex();

    CalcGuard g;

    // Capacity and power at full load.
    if (app.ViCorrectionActive) {
        rs.PowerInput = rs.ViCorrectedPower;
        rs.PolyCapacity = rs.ViCorrectedCapacity;
    } else {
        const QString speed = QStringLiteral("50");
        const QString load = PartLoadText(rs.PartLoad);
        const QString eco = group15 ? QStringLiteral("0") : rs.EcoFlag;
        bool foundP = false, foundQ = false;
        rs.PowerInput = EvalPoly15(rs.CurRefNo, rs.CurModelNo, QStringLiteral("P"), speed, load, eco, rs.WorkTE,
                                   rs.WorkTC, &foundP);
        rs.PolyCapacity = EvalPoly15(rs.CurRefNo, rs.CurModelNo, QStringLiteral("Q"), speed, load, eco, rs.WorkTE,
                                     rs.WorkTC, &foundQ);
        if (!foundP)
            return RunStatus::failure(noStoredPolynomialMessage(QStringLiteral("P"), speed));
        if (!foundQ)
            return RunStatus::failure(noStoredPolynomialMessage(QStringLiteral("Q"), speed));
        if (rs.SupplyHz != 50) {
            rs.PowerInput *= app.Hz60Const;
            rs.PolyCapacity *= app.Hz60Const;
        }
    }

    // Power factor (percent).
    rs.PowerFactor = StdPowerFactorPercent(app.StdPF);

    // Part load.
    const double p = rs.PartLoad;
    ApplyPartLoadCapacity(p, rs.Part_Q_RATIO);

    // Suction and condensing states.
    rs.EvapPressure = g.satByT(rs.WorkTE).ABSPRESS2;
    rs.SuctionSuperheat = EnteredSuctionSuperheat(rs);
    {
        TSafeTable& ref = DMAllData().tbRef_Kind;
        rs.RefRatingSH = ref.FieldByName(QStringLiteral("SH")).AsFloat();
        rs.RefRatingSC = ref.FieldByName(QStringLiteral("SC")).AsFloat();
    }
    CalcCycleStates(g);
    if (!g)
        return g.status();

    // Pressure ratio, ideal Vi, part-load power.
    rs.PressureRatio = g.div(rs.CondPressure, rs.EvapPressure, "the evaporating pressure");
    rs.IdealVi = g.pow(rs.PressureRatio, g.div(1.0, rs.RefK_Value, "the isentropic exponent"), "the pressure ratio");
    if (p != 1.0)
        ApplyPartLoadPower(g, p);
    if (!g)
        return g.status();

    // Vi limits of the model.
    rs.IdealVi = Group2BuiltInVi(rs.IdealVi, CurrentModelField("JZ_Vi_Lo"), CurrentModelField("JZ_Vi_Hi"));

    rs.MotorCoolingHeat = 0;
    // Figures of the chamber injection: 0 unless this run injects, so no
    // value of an earlier calculation is shown with this point.
    rs.OilInjectionFlow = 0;
    rs.OilInjectionFlowUsed = 0;
    rs.InjectionExtraPower = 0;
    if (economizer) {
        // The economizer point is worked out for each of the three kinds of
        // injection (the third injects nothing). Without a kind chosen the
        // rating stops: going on would show the economizer figures of the
        // point rated before.
        if (k < 0 || k > 2)
            return RunStatus::failure(noInjectionKindMessage());
        if (const RunStatus st = CalcEcoOperatingPoint(); !st)
            return st;
        if (rs.CalcDischTemp > kGroup2ChamberInjectionTemp && k == kInjectMotorAndChamber) {
            chamberInjectionWithEconomizer(g);
            if (!g)
                return g.status();
        }
        const double a = CurrentModelField("ECOPower_A").value_or(0.0);
        const double b = CurrentModelField("ECOPower_B").value_or(0.0);
        const double c = CurrentModelField("ECOPower_C").value_or(0.0);
        if (a != 0.0 || b != 0.0 || c != 0.0) {
            const double r = g.div(rs.TotalMassFlow, rs.MainMassFlow, "the suction mass flow");
            rs.PowerInput = (a * r * r + b * r + c) * rs.PowerInput;
        }
    } else {
        // No economizer flow (the chamber injection below may set one).
        rs.EcoMassFlow = 0;
        rs.EcoCapacity = 0;
        rs.Subcooling = EnteredSubcooling();
        rs.LiquidEnthalpy = liquidEnthalpyAt(g, rs.WorkTC - rs.Subcooling >= kLiquidStateFloor);
        const double volumeRatio =
            g.div(rs.RatingSpecVolume, rs.SuctionSpecVolume, "the specific volume of the suction gas");
        const double ratingDh = rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy;
        rs.MainMassFlow =
            g.div(rs.PolyCapacity * kKcalPerKW, ratingDh, "the enthalpy difference of the rating cycle") * volumeRatio;
        if (!g)
            return g.status();
        rs.PolyCapacity =
            g.div(rs.MainMassFlow, volumeRatio, "the specific volume of the rating suction gas") * ratingDh / kKcalPerW;
        if (!g)
            return g.status();
        if (const RunStatus st = PlainCycleAndDischarge(g); !st)
            return st;
    }

    // Liquid temperature and oil flow.
    rs.EcoLiquidOutTemp = rs.CondBubbleTemp - rs.Subcooling;
    const double dp = std::fabs(rs.CondPressure - rs.EvapPressure);
    rs.OilVolumeFlow =
        app.Oil_Const != 0.0 ? (dp - kOilFlowPressureOffset) / app.Oil_Const + 1.0 : dp - kOilFlowPressureOffset + 1.0;

    // Oil cooler.
    if (rs.CalcDischTemp <= rs.DischTempEntry) {
        ClearOilCooler();
    } else {
        const double q = SetDischargeHeat(g, rs.CompressorPower);
        if (!g)
            return g.status();
        if (economizer) {
            rs.OilCoolerCapacity = q - rs.DischHeatExcess;
        } else {
            rs.OilCoolerCapacity = q;
            if (k == kInjectMotorAndChamber) {
                chamberInjectionWithoutEconomizer(g);
                if (!g)
                    return g.status();
            }
        }
        OilCoolerOutlet(kOilOutletFloor);
    }

    // Efficiencies, heat rejection and the last point.
    // Only the suction flow passes the suction port: the economizer gas and
    // the injected liquid enter the closed chamber and take none of the swept
    // volume the volumetric efficiency compares with.
    rs.SuctionVolumeFlow = rs.MainMassFlow * rs.SuctionSpecVolume;
    // A model without a displacement has no volumetric efficiency (not that
    // of the point rated before).
    rs.VolumetricEfficiency = 0;
    if (const auto vol = CurrentModelField("Std_50Hz_Volume"); vol && *vol > 0) {
        const double D = rs.SupplyHz != 50 ? *vol * app.Hz60Const : *vol;
        rs.VolumetricEfficiency = g.div(rs.SuctionVolumeFlow, D, "the swept volume") * 100.0;
    }
    // The extra flow enters at the economizer port, or without economizer at
    // the chamber injection port.
    SetIsentropicEfficiency(g, economizer ? rs.EcoPressure : rs.InjectionPressure, 1.0);
    // The condenser takes the capacity and the whole power input: with
    // liquid injected into the chamber the heat it takes up stays in the
    // refrigerant (only an external oil cooler would carry heat elsewhere,
    // and that is left in the figure as in every other series group).
    rs.HeatRejection = rs.PowerInput * 1000.0 + rs.CoolingCapacity;

    SetPointFigures(g, *form);
    if (!g)
        return g.status();

    FillStoredPolyTableCells(economizer, false);
    return RunStatus::success();
}

}  // namespace

double Group2BuiltInVi(double idealVi, std::optional<double> viLo, std::optional<double> viHi)
{
    double vi = RoundTo(idealVi, 1);
    if (viLo && vi < *viLo)
        vi = *viLo;
    if (viHi && vi > *viHi)
        vi = *viHi;
    return vi;
}

RunStatus CalcPerformanceGroup2()
{
    return GuardTableErrors([] { return calcGroup2Or15(false); });
}

RunStatus CalcPerformanceGroup15()
{
    return GuardTableErrors([] { return calcGroup2Or15(true); });
}
