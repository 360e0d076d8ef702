#include "engine/calculation/calcgroup10.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingformport.h"
#include "engine/calculation/calccommon.h"
#include "engine/calculation/calcgroupshared.h"
#include "engine/calculation/dischargesearch.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/fitting/storedpoly.h"
#include "engine/point/ratinginputs.h"

#include <cmath>

namespace {

// Frequency factor of the stored power, capacity and economizer flow for a
// supply other than 50 Hz (a constant of these series, not the setting).
constexpr double kGroup10Hz60Factor = 1.203;
// Lowest stored economizer pressure taken as given (kgf/cm² abs); below it
// the geometric mean of evaporating and condensing pressure stands in.
constexpr double kMinStoredEcoPressure = 0.02;

struct StoredValue {
    double value = 0;
    bool found = false;
};

// Stored polynomial `code` at the speed text of one row.
StoredValue storedAt(const QString& code, long long speed)
{
    const RatingState& rs = ratingState();
    StoredValue v;
    v.value = EvalPoly15Pm(rs.CurRefNo, rs.CurModelNo, code, IntToStr(speed), rs.WorkTE, rs.WorkTC, &v.found);
    return v;
}

// Stored polynomial `code` at the speed S (Hz): the row of S when S is a
// multiple of 10, else interpolated between the rows of the 10 Hz steps
// around it (a missing step counts as 0, so below the first stored step the
// value falls off towards 0).
StoredValue storedAtSpeed(const QString& code, long long S)
{
    const long long low = (S / 10) * 10;
    const long long high = low + 10;
    if (low == S)
        return storedAt(code, S);
    const StoredValue a = storedAt(code, low);
    const StoredValue b = storedAt(code, high);
    StoredValue v;
    v.value = a.value + (b.value - a.value) * double(S - low) / double(high - low);
    v.found = a.found || b.found;
    return v;
}

bool refNoTakesPressureOilFlow(const QString& ref)
{
    if (ref == QLatin1String("98") || ref == QLatin1String("221") || ref == QLatin1String("114"))
        return true;
    return QString::compare(ref, QLatin1String("139"), Qt::CaseSensitive) >= 0 &&
           QString::compare(ref, QLatin1String("144"), Qt::CaseSensitive) <= 0;
}

}  // namespace

bool IsGroup10VariableSpeed(int serialNo)
{
    return (serialNo >= 105 && serialNo <= 107) || serialNo == 122;
}

double Group10OilOutletFloor(int serialNo)
{
    return serialNo == 102 || serialNo == 103 ? 65.0 : 40.0;
}

// Power, capacity, economizer flow and pressure from the stored
// polynomials: at 50 Hz (scaled for a 60 Hz supply) on the fixed-speed
// series, at the entered speed (`speed`, also the supply frequency) on the
// variable-speed ones.
static RunStatus readStoredFigures(RatingFormPort& form, CalcGuard& g, bool variableSpeed, long long& speed)
{
    RatingState& rs = ratingState();
    if (!variableSpeed) {
        const StoredValue p = storedAt(QStringLiteral("P"), 50);
        const StoredValue q = storedAt(QStringLiteral("Q"), 50);
        const StoredValue v = storedAt(QStringLiteral("V"), 50);
        if (!p.found)
            return RunStatus::failure(noStoredPolynomialMessage(QStringLiteral("P"), QStringLiteral("50")));
        if (!q.found)
            return RunStatus::failure(noStoredPolynomialMessage(QStringLiteral("Q"), QStringLiteral("50")));
        const double hz = rs.SupplyHz != 50 ? kGroup10Hz60Factor : 1.0;
        rs.PowerInput = p.value * hz;
        rs.PolyCapacity = q.value * hz;
        rs.EcoPolyFlow = v.value * hz;
        rs.EcoPressure = storedAt(QStringLiteral("Pm"), 50).value;
        if (rs.EcoPressure <= kMinStoredEcoPressure)
            rs.EcoPressure = g.finite(std::sqrt(rs.EvapPressure * rs.CondPressure), "the economizer pressure");
    } else {
        const QString rpmText = form.EditRPMText();
        const auto S = StrToInt(rpmText);
        if (!S)
            return RunStatus::failure(notAnIntegerMessage(rpmText));
        speed = *S;
        rs.SupplyHz = int(speed);
        const StoredValue p = storedAtSpeed(QStringLiteral("P"), speed);
        const StoredValue q = storedAtSpeed(QStringLiteral("Q"), speed);
        if (!p.found)
            return RunStatus::failure(noStoredPolynomialMessage(QStringLiteral("P"), IntToStr(speed)));
        if (!q.found)
            return RunStatus::failure(noStoredPolynomialMessage(QStringLiteral("Q"), IntToStr(speed)));
        rs.PowerInput = p.value;
        rs.PolyCapacity = q.value;
        rs.EcoPressure = storedAtSpeed(QStringLiteral("Pm"), speed).value;
        rs.EcoPolyFlow = storedAtSpeed(QStringLiteral("V"), speed).value;
    }
    return g ? RunStatus::success() : g.status();
}

// Oil volume flow: from the pressure difference for the refrigerant records
// that take it so, else the stored "Vo" polynomial (at `speed` on the
// variable-speed series), else from the pressure difference alone.
static void setOilVolumeFlow(bool variableSpeed, long long speed)
{
    RatingState& rs = ratingState();
    const AppState& app = appState();
    const double dp = std::fabs(rs.CondPressure - rs.EvapPressure);
    {
        bool done = false;
        if (refNoTakesPressureOilFlow(rs.CurRefNo)) {
            if (app.Oil_Const != 0.0) {
                rs.OilVolumeFlow = (dp - kOilFlowPressureOffset) / app.Oil_Const + 1.0;
                done = std::isfinite(rs.OilVolumeFlow);
            }
        } else {
            const StoredValue vo =
                variableSpeed ? storedAtSpeed(QStringLiteral("Vo"), speed) : storedAt(QStringLiteral("Vo"), 50);
            // No stored oil flow is a failure of this step as well.
            if (vo.found && std::isfinite(vo.value)) {
                rs.OilVolumeFlow = vo.value;
                done = true;
            }
        }
        if (!done)
            rs.OilVolumeFlow = dp - kOilFlowPressureOffset + 1.0;
    }
}

// CalcPerformanceGroup10 without the guard against table errors.
static RunStatus calcPerformanceGroup10()
{
    RatingState& rs = ratingState();
    AppState& app = appState();
    RatingFormPort* form = nullptr;
    if (const RunStatus st = BeginStoredPolyRun(form); !st)
        return st;
    const bool economizer = form->chkIsEconomiserChecked();
    rs.EcoPolyFlow = 0;

    CalcGuard g;

    // Pressures.
    rs.EvapPressure = g.satByT(rs.WorkTE).ABSPRESS2;
    rs.CondPressure = g.satByT(rs.WorkTC).ABSPRESS2;
    if (!g)
        return g.status();

    // Stored polynomials.
    const bool variableSpeed = IsGroup10VariableSpeed(app.SerialNo);
    long long speed = 50;
    if (const RunStatus st = readStoredFigures(*form, g, variableSpeed, speed); !st)
        return st;

    // The model table on the model (it stays filtered).
    FilterModelTableTo(rs.CurModelNo);

    // Part load (the economizer flow follows the capacity).
    const double p = rs.PartLoad;
    rs.EcoPolyFlow = ApplyPartLoadCapacity(p, 1.0) * rs.EcoPolyFlow;
    rs.FullLoadCapacity = rs.PolyCapacity;

    // Suction, rating, liquid and useful states.
    rs.EvapPressure = g.satByT(rs.WorkTE).ABSPRESS2;
    rs.SuctionSuperheat = EnteredSuctionSuperheat(rs);
    CalcCycleStates(g);
    if (!g)
        return g.status();

    // Pressure ratio and part-load power.
    rs.PressureRatio = g.div(rs.CondPressure, rs.EvapPressure, "the evaporating pressure");
    if (p != 1.0)
        ApplyPartLoadPower(g, p);
    if (!g)
        return g.status();

    // Economizer saturation and subcooling.
    SetEcoSaturation(g, rs.EcoPressure);
    rs.AutoLiquidTemp = rs.SatEcoTemp + app.ECO_SH_GQ;
    rs.Subcooling = rs.AutoLiquidFlag ? rs.RefRatingSC : EnteredSubcooling();
    if (!g)
        return g.status();

    // Economizer gas and capacities.
    {
        const TStateResult s = g.vapourState(rs.EcoPressure, rs.SatEcoTemp + app.ECO_SH_GQ);
        rs.EcoGasEnthalpy = s.H;
        rs.EcoGasEntropy = s.S;
        rs.EcoMassFlow = g.div(rs.EcoPolyFlow, s.V, "the specific volume of the economizer gas");
    }
    const double q0 = (rs.EcoGasEnthalpy - rs.RatingLiquidEnthalpy) * rs.EcoMassFlow / kKcalPerW;
    rs.LiquidEnthalpy = g.liquidH(rs.CondPressure, rs.WorkTC - rs.Subcooling, rs.Subcooling <= 0);
    rs.EcoCapacity = (rs.EcoGasEnthalpy - rs.LiquidEnthalpy) * rs.EcoMassFlow / kKcalPerW;
    if (rs.EcoCapacity < 0)
        rs.EcoCapacity = 0;
    rs.MainMassFlow =
        g.div((rs.PolyCapacity - q0 / 1000.0) * kKcalPerKW, rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy,
              "the enthalpy difference of the rating cycle") *
        g.div(rs.RatingSpecVolume, rs.SuctionSpecVolume, "the specific volume of the suction gas");
    rs.CoolingCapacity = (rs.SuctionEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / kKcalPerW + rs.EcoCapacity;
    rs.TotalMassFlow = rs.MainMassFlow + rs.EcoMassFlow;
    if (!g)
        return g.status();

    // Two-stage compression.
    TwoStageEfficiency(g, rs.CompressorPower, "the compressor power");
    if (!g)
        return g.status();

    // Economizer on or off.
    if (economizer) {
        rs.EcoLiquidOutTemp = rs.SatEcoTemp + app.ECO_SH_GQ;
    } else {
        rs.EcoLiquidOutTemp = rs.WorkTC - rs.Subcooling;
        SetSingleStageEfficiency(g, kTwoStageEntropyFactor, rs.CompressorPower, "the compressor power");
        const double h1 = g.statePS(rs.EcoPressure, rs.SuctionEntropy).H;
        rs.PowerInput = rs.PowerInput - (rs.IsenDischEnthalpy - h1) * rs.EcoMassFlow / kKcalPerKW;
        rs.TotalMassFlow = rs.MainMassFlow;
        rs.CoolingCapacity = rs.CoolingCapacity - rs.EcoCapacity;
    }
    if (!g)
        return g.status();

    // Discharge temperature.
    auto searchDischarge = [&]() -> RunStatus {
        const double target = g.div(std::fabs(rs.IsenDischEnthalpy - rs.SuctionEnthalpy), rs.StageEfficiency,
                                    "the compression efficiency") +
                              rs.SuctionEnthalpy;
        if (!g)
            return g.status();
        return CalcDischargeTemperature(target);
    };
    if (const RunStatus st = searchDischarge(); !st)
        return st;

    // Ratio and Vi.
    rs.PressureRatio = g.div(rs.CondPressure, rs.EvapPressure, "the evaporating pressure");
    rs.IdealVi = 3.0;

    // Oil volume flow.
    setOilVolumeFlow(variableSpeed, speed);

    // Oil cooler. These series inject no liquid, neither into the chamber
    // nor onto the motor: those figures are 0, not those of a rating of
    // another series.
    rs.OilInjectionFlow = 0;
    rs.OilInjectionFlowUsed = 0;
    rs.InjectionExtraPower = 0;
    rs.MotorCoolingHeat = 0;
    if (rs.CalcDischTemp <= rs.DischTempEntry) {
        ClearOilCooler();
    } else {
        rs.OilCoolerCapacity = SetDischargeHeat(g, rs.CompressorPower);
        if (!g)
            return g.status();
        if (economizer)
            rs.OilCoolerCapacity -= rs.DischHeatExcess;
        OilCoolerOutlet(Group10OilOutletFloor(app.SerialNo));
    }

    // Refrigerant correction.
    if (rs.CurRefNo == QLatin1String("69") && form->ComboRefrigerantText().contains(QLatin1String("507"))) {
        rs.StageEfficiency = 0.82 * rs.StageEfficiency;
        if (const RunStatus st = searchDischarge(); !st)
            return st;
    }

    // Efficiencies and the last point.
    rs.SuctionVolumeFlow = rs.MainMassFlow * rs.SuctionSpecVolume;
    // A model without a displacement has no volumetric efficiency (not that
    // of the point rated before). The displacement at 50 Hz grows by the
    // frequency factor on a 60 Hz supply; on the variable-speed series it
    // follows the speed (S / 50).
    rs.VolumetricEfficiency = 0;
    if (const auto vol = CurrentModelField("Std_50Hz_Volume"); vol && *vol > 0) {
        double D = *vol;
        if (variableSpeed)
            D = *vol * double(speed) / 50.0;
        else if (rs.SupplyHz != 50)
            D = *vol * app.Hz60Const;
        rs.VolumetricEfficiency = g.div(rs.SuctionVolumeFlow, D, "the swept volume") * 100.0;
    }
    // The efficiency shown is that of the true isentrope: the entropy
    // factor of the compression steps above would add some 4 kcal/kg to the
    // isentropic work and show far too high (even above 100 %) efficiencies.
    SetIsentropicEfficiency(g, rs.EcoPressure, 1.0);

    rs.PowerFactor = StdPowerFactorPercent(app.StdPF);
    SetPointFigures(g, *form);

    rs.UsefulCapacity = g.div(rs.UsefulSuctionEnthalpy - rs.LiquidEnthalpy, rs.SuctionEnthalpy - rs.LiquidEnthalpy,
                              "the enthalpy difference of the evaporator") *
                        rs.CoolingCapacity;
    rs.HeatRejection = rs.PowerInput * 1000.0 + rs.CoolingCapacity;
    if (!g)
        return g.status();

    FillStoredPolyTableCells(economizer, true);
    return RunStatus::success();
}

RunStatus CalcPerformanceGroup10()
{
    return GuardTableErrors(calcPerformanceGroup10);
}
