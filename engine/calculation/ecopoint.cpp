/*
 * Rates the economizer operating point: the intermediate pressure, the economizer gas, the liquid
 * subcooling (entered or "Auto"), the main and economizer mass flows and capacities, the two-stage
 * compression through a mixed gas state, the power input and the discharge temperature.
 * CalcEcoOperatingPoint drives it all on the shared ratingState() and writes fields as it goes.
 * One CalcGuard collects the first property-table or division failure, and fields already written
 * stay written. EconomizerPressure and ClampStageEfficiency are pure helpers,
 * ecoLiquidTooColdMessage builds the refusal text, and mixedGasState runs the two mixed gas
 * searches.
 */
#include "engine/calculation/ecopoint.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/calculation/calccommon.h"
#include "engine/calculation/dischargesearch.h"
#include "engine/data/datamodule.h"
#include "engine/fitting/storedpoly.h"

#include <cmath>

namespace {

// Bound of the 0.1 K walks of the liquid outlet and mixed-gas searches
// (500 K: far beyond any state of these compressors).
constexpr int kMaxTenthSteps = 5000;
// Bound of the 1 K downward walk of the liquid outlet search (500 K).
constexpr int kMaxKelvinSteps = 500;

QString searchFailedMessage(const QString& what)
{
    return QStringLiteral("The calculation was stopped: the ") + what +
           QStringLiteral(
               " of the economizer point could not be found in the refrigerant property "
               "tables.\r\nPlease check the operating conditions and the data of the model.");
}

// Reads a float field of the current tbModel row by its Latin-1 name.
double modelField(const char* name)
{
    return DMAllData().tbModel.FieldByName(QString::fromLatin1(name)).AsFloat();
}

}  // namespace

// Series 2 takes the geometric mean of the two pressures (Ps 2, Pd 8 gives 4). Other series take
// Ps x vRatio^k plus the share pConst of the pressure lift. The result is empty for a negative or
// non-finite product, a volume ratio not above zero, a non-finite exponent or a non-finite result;
// NaN fails every comparison, so it also gives empty.
std::optional<double> EconomizerPressure(int serialNo, double Ps, double Pd, double vRatio, double k, double pConst)
{
    if (serialNo == 2) {
        const double product = Ps * Pd;
        if (!(product >= 0) || !std::isfinite(product))
            return std::nullopt;
        return std::sqrt(product);
    }
    if (!(vRatio > 0) || !std::isfinite(vRatio) || !std::isfinite(k))
        return std::nullopt;
    const double pe = Ps * std::pow(vRatio, k) + (Pd - Ps) * pConst;
    if (!std::isfinite(pe))
        return std::nullopt;
    return pe;
}

// Values of 1 or more are held at 1. Below 0.5 they become sqrt(e) - 0.15 - e/10, e.g. 0.4 gives
// 0.632 - 0.15 - 0.04 = 0.442. A very small e such as 0.01 gives -0.051, and NaN passes through;
// the caller refuses both.
double ClampStageEfficiency(double e)
{
    if (e >= 1.0)
        return 1.0;
    if (e < 0.5)
        return std::sqrt(e) - 0.15 - e / 10.0;
    return e;
}

// For the English language name the text is in °F when isImperial() and in °C otherwise, built
// from the liquid temperature CondBubbleTemp - Subcooling and SatEcoTemp. Any other language name
// gets the Chinese text.
QString ecoLiquidTooColdMessage()
{
    const RatingState& rs = ratingState();
    const AppState& app = appState();
    const double a = rs.CondBubbleTemp - rs.Subcooling;
    const double b = rs.SatEcoTemp;
    if (app.LangName == QLatin1String("English")) {
        if (isImperial())
            return QStringLiteral("Out of application limits!\r\nLiquid temperature(") +
                   FormatFloat(QStringLiteral("0.0"), CelsiusToFahrenheit(a)) + QStringLiteral(" Degree F)") +
                   QStringLiteral(" can not less than sat ECO Temp.(") +
                   FormatFloat(QStringLiteral("0.0"), CelsiusToFahrenheit(b)) + QStringLiteral(" Degree F).");
        return QStringLiteral("Out of application limits!\r\nLiquid temperature(") +
               FormatFloat(QStringLiteral("0.0"), a) + QStringLiteral(" Degree C)") +
               QStringLiteral(" can not less than sat ECO Temp(") + FormatFloat(QStringLiteral("0.0"), b) +
               QStringLiteral(" Degree C).");
    }
    return QStringLiteral("超出應用範圍 (參見各冷媒應用範圍)!\r\n系統供液溫度(") +
           FloatToStr(rs.WorkTC - rs.Subcooling) + QStringLiteral(")") + QStringLiteral("不能低於節能器飽和溫度(") +
           FormatFloat(QStringLiteral("0.0"), b) + QStringLiteral(").");
}

// State of the mixed gas at the economizer pressure Pe, in 0.1 K steps from
// the liquid outlet temperature (MixTemp, MixEntropyUsed); a mixed gas above
// the first stage's enthalpy is taken down from the economizer gas
// temperature to below it.
static RunStatus mixedGasState(CalcGuard& g, double Pe, double ecoSH)
{
    RatingState& rs = ratingState();
    // Each probe also writes MixStateEnthalpy and MixEntropy, so those fields hold the last state
    // looked up, not necessarily the chosen one.
    auto lookMix = [&](double T) {
        const TStateResult s = g.vapourState(Pe, T);
        rs.MixStateEnthalpy = s.H;
        rs.MixEntropy = s.S;
        return s;
    };
    {
        const double t0 = rs.EcoLiquidOutTemp;
        int n = 0;  // signed count of tenths from t0
        auto T = [&] { return t0 + 0.1 * n; };
        double h = lookMix(T()).H;
        int steps = 0;
        // From a start at or below the target, the walk goes up while h is below it and then steps
        // back one, giving the last tenth below the target; a start exactly at the target ends one
        // tenth below it. Otherwise the walk goes down while h is above the target and steps
        // forward one, giving the last tenth above. The entropy is then looked up again at the
        // chosen temperature.
        if (h <= rs.MixEnthalpy) {
            while (g && h < rs.MixEnthalpy) {
                if (++steps > kMaxTenthSteps) {
                    g.fail(searchFailedMessage(QStringLiteral("temperature of the mixed gas")));
                    break;
                }
                ++n;
                h = lookMix(T()).H;
            }
            --n;
        } else {
            while (g && h > rs.MixEnthalpy) {
                if (++steps > kMaxTenthSteps) {
                    g.fail(searchFailedMessage(QStringLiteral("temperature of the mixed gas")));
                    break;
                }
                --n;
                h = lookMix(T()).H;
            }
            ++n;
        }
        if (!g)
            return g.status();
        rs.MixTemp = T();
        rs.MixEntropyUsed = lookMix(rs.MixTemp).S;
        if (!g)
            return g.status();
    }
    // A mix above the first stage's enthalpy is replaced: walking down in 0.1 K from the
    // economizer gas temperature to the first state below Stage1Enthalpy, and MixEnthalpy itself
    // is overwritten with that state's enthalpy.
    if (rs.MixEnthalpy > rs.Stage1Enthalpy) {
        const double t0 = rs.SatEcoTemp + ecoSH;
        int n = 0;
        TStateResult s = lookMix(t0);
        while (g && s.H >= rs.Stage1Enthalpy) {
            if (++n > kMaxTenthSteps) {
                g.fail(searchFailedMessage(QStringLiteral("temperature of the mixed gas")));
                break;
            }
            s = lookMix(t0 - 0.1 * n);
        }
        if (!g)
            return g.status();
        rs.MixTemp = t0 - 0.1 * n;
        rs.MixEntropyUsed = s.S;
        rs.MixEnthalpy = s.H;
    }
    return RunStatus::success();
}

RunStatus CalcEcoOperatingPoint()
{
    RatingState& rs = ratingState();
    const AppState& app = appState();
    CalcGuard g;

    const double Ps = rs.EvapPressure;
    const double Pd = rs.CondPressure;
    const double ecoSH = app.ECO_SH;

    // Starting values.
    rs.AutoLiquidTemp = rs.WorkTC - rs.RefRatingSC;
    rs.EcoLiquidOutTemp = 0;
    rs.CurModelNoInt = DMAllData().tbModel.FieldByName(QStringLiteral("ModelNo")).AsInteger();

    // Economizer pressure.
    const auto pe = EconomizerPressure(app.SerialNo, Ps, Pd, rs.ModelV_Ratio, rs.RefK_Value, rs.ActiveP_Const);
    if (!pe)
        return RunStatus::failure(noPropertyStateMessage(
            QStringLiteral("for the economizer: its pressure cannot be worked out from the model's volume ratio")));
    rs.EcoPressure = *pe;
    const double Pe = rs.EcoPressure;

    // Saturation at the economizer pressure.
    SetEcoSaturation(g, Pe);
    if (!g)
        return g.status();

    // Economizer gas.
    double hEg = 0, vEg = 0;
    // The economizer gas sits ECO_SH above the saturation at Pe. hEg and vEg are locals that the
    // Pm_C branch refreshes by running this again.
    auto ecoGas = [&] {
        const TStateResult s = g.vapourState(Pe, rs.SatEcoTemp + ecoSH);
        hEg = s.H;
        vEg = s.V;
        rs.EcoGasEnthalpy = hEg;
        rs.EcoGasEntropy = s.S;
    };
    ecoGas();
    if (!g)
        return g.status();

    // Liquid temperature of "Auto" mode.
    const double pmA = modelField("Pm_A");
    // The "Auto" liquid temperature is the economizer gas temperature, lowered by a positive Pm_A
    // for Serial_Type 0. If it is not at least 0.1 K below WorkTC, it falls back to CondBubbleTemp
    // - RefRatingSC - 0.1. Example: SatEcoTemp 10, ECO_SH 5, Pm_A 3 and WorkTC 40 give 12.
    double t = rs.SatEcoTemp + ecoSH;
    if (app.Serial_Type == 0)
        t -= std::max(pmA, 0.0);
    if (t > rs.WorkTC - 0.1)
        t = rs.CondBubbleTemp - rs.RefRatingSC - 0.1;

    // Subcooling.
    rs.Subcooling = rs.AutoLiquidFlag ? rs.CondBubbleTemp - t : EnteredSubcooling();

    // The liquid must not be colder than the economizer's saturation.
    if (rs.CondBubbleTemp - rs.Subcooling < rs.SatEcoTemp) {
        // Outside a silent run the refusal is kept (OnRangeBorder).
        if (rs.SilentMode == 0)
            rs.OnRangeBorder = 1;
        return RunStatus::refusal(ecoLiquidTooColdMessage());
    }

    // Liquid state.
    rs.LiquidEnthalpy = g.liquidH(Pd, rs.CondBubbleTemp - rs.Subcooling, rs.Subcooling <= 0);
    // A subcooling below the rating value is replaced by the one that puts the liquid 0.1 K above
    // SatEcoTemp (bubble point 40, SatEcoTemp 10 gives 29.9 K). t is moved with it, so the "Auto"
    // branch uses this liquid temperature.
    if (rs.Subcooling < rs.RefRatingSC) {
        t = rs.SatEcoTemp + 0.1;
        rs.Subcooling = rs.CondBubbleTemp - t;
        rs.LiquidEnthalpy = g.liquidH(Pd, rs.CondBubbleTemp - rs.Subcooling);
    }
    if (!g)
        return g.status();

    // Main mass flow and capacities. PolyCapacity is in kW until it is
    // rescaled below and in W after; the flow is worked out in the unit it
    // holds, so that working it out again gives the same flow.
    bool polyInW = false;
    // The capacity, converted by the unit that polyInW says it holds, is divided by the rating
    // cycle's refrigerating effect and scaled by the rating-to-actual suction specific volume
    // ratio.
    auto mainFlow = [&] {
        const double q = rs.PolyCapacity * (polyInW ? kKcalPerW : kKcalPerKW);
        rs.MainMassFlow = g.div(q, rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy,
                                "the enthalpy difference of the rating cycle") *
                          g.div(rs.RatingSpecVolume, rs.SuctionSpecVolume, "the suction specific volume");
    };
    auto capacities = [&](double hLiquid) {
        rs.CoolingCapacity = (rs.SuctionEnthalpy - hLiquid) * rs.MainMassFlow / kKcalPerW;
        rs.UsefulCapacity = (rs.UsefulSuctionEnthalpy - hLiquid) * rs.MainMassFlow / kKcalPerW;
    };
    // Inverse of mainFlow in W with the current rating enthalpies, so a later mainFlow gives back
    // the same MainMassFlow even after RatingLiquidEnthalpy was changed just before.
    auto polyToW = [&] {
        rs.PolyCapacity = g.div(rs.MainMassFlow * rs.SuctionSpecVolume, rs.RatingSpecVolume,
                                "the specific volume of the rating cycle") *
                          (rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy) / kKcalPerW;
        polyInW = true;
    };
    const double Pdiff = Pe - Ps;
    // Volume flow of economizer gas: the stored polynomial at 50 for series 2, otherwise a
    // quadratic in Pe - Ps with coefficients Pm_A, Pm_B and Pm_C. Dividing by vEg turns it into a
    // mass flow.
    auto modelEcoFlow = [&]() -> double {
        if (app.SerialNo == 2)
            return EvalPoly15Pm(rs.CurRefNo, rs.CurModelNo, QStringLiteral("V"), QStringLiteral("50"), rs.WorkTE,
                                rs.WorkTC);
        return modelField("Pm_A") * Pdiff * Pdiff + modelField("Pm_B") * Pdiff + modelField("Pm_C");
    };
    // When neither series 2 nor a non-zero Pm_C applies, the "Auto" branch derives the economizer
    // flow from the subcooler duty instead.
    const bool modelFlow = app.SerialNo == 2 || modelField("Pm_C") != 0.0;

    if (!rs.AutoLiquidFlag) {
        // Entered liquid.
        rs.EcoLiquidOutTemp = rs.CondBubbleTemp - rs.Subcooling;
        rs.EcoLiquidEnthalpy = g.liquidH(Pd, rs.CondBubbleTemp - app.ECO_Load_Sucool);
        // For Serial_Type 9 with the Vi correction, PolyCapacity is scaled by 1000 instead of
        // being rebuilt, and the capacities use the rating liquid enthalpy.
        if (app.Serial_Type == 9 && app.ViCorrectionActive) {
            mainFlow();
            rs.PolyCapacity *= 1000.0;
            polyInW = true;
            capacities(rs.RatingLiquidEnthalpy);
        } else {
            mainFlow();
            rs.RatingLiquidEnthalpy = g.liquidH(Pd, rs.AutoLiquidTemp);
            polyToW();
            capacities(rs.LiquidEnthalpy);
        }
        if (!g)
            return g.status();

        if (app.SerialNo == 2) {
            rs.EcoMassFlow = g.div(modelEcoFlow(), vEg, "the specific volume of the economizer gas");
            // Series 2 rates the duty from the economizer outlet liquid, not from the cold liquid.
            rs.EcoCapacity = (hEg - rs.EcoLiquidEnthalpy) * rs.EcoMassFlow / kKcalPerW;
            mainFlow();
            capacities(rs.LiquidEnthalpy);
        } else if (modelField("Pm_C") != 0.0) {
            ecoGas();
            rs.EcoMassFlow = g.div(modelEcoFlow(), vEg, "the specific volume of the economizer gas");
            // The duty is weighted by the main flow's share of the total flow, e.g. main 1,
            // economizer 0.25 gives 0.8.
            rs.EcoCapacity = (hEg - rs.LiquidEnthalpy) * rs.EcoMassFlow *
                             g.div(rs.MainMassFlow, rs.MainMassFlow + rs.EcoMassFlow, "the total mass flow") /
                             kKcalPerW;
            mainFlow();
            capacities(rs.LiquidEnthalpy);
        } else {
            mainFlow();
            capacities(rs.LiquidEnthalpy);
            // Without a model flow, the duty is that of subcooling the liquid from
            // EcoLiquidEnthalpy to LiquidEnthalpy, and the gas flow is that duty over the gas's
            // enthalpy rise.
            rs.EcoCapacity = (rs.EcoLiquidEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / kKcalPerW;
            rs.EcoMassFlow = g.div(kKcalPerW * rs.EcoCapacity, hEg - rs.EcoLiquidEnthalpy,
                                   "the enthalpy difference of the economizer gas");
        }
        if (!g)
            return g.status();
    } else {
        // "Auto" liquid.
        mainFlow();
        rs.LiquidEnthalpy = g.liquidH(Pd, t);
        polyToW();
        capacities(rs.LiquidEnthalpy);
        rs.EcoLiquidEnthalpy = g.liquidH(Pd, rs.CondBubbleTemp - app.ECO_Load_Sucool);
        if (!g)
            return g.status();

        if (modelFlow) {
            rs.EcoMassFlow = g.div(modelEcoFlow(), vEg, "the specific volume of the economizer gas");
            // The economizer's own outlet: 5 K subcooling for this run only.
            rs.EcoLiquidEnthalpy = g.liquidH(Pd, rs.CondBubbleTemp - kEcoOwnOutletSubcooling);
            rs.EcoCapacity = (hEg - rs.EcoLiquidEnthalpy) * rs.EcoMassFlow / kKcalPerW;
            // X is the enthalpy the economizer duty takes from each kilogram of main liquid
            // (kcal/kg). The outlet liquid is searched at EcoLiquidEnthalpy - X.
            const double X = g.div(rs.EcoCapacity, rs.MainMassFlow, "the suction mass flow") * kKcalPerW;
            if (!g)
                return g.status();
            const double target = rs.EcoLiquidEnthalpy - X;
            // Down in steps of 1 K until below the target, then up in steps
            // of 0.1 K to the first tenth above it.
            const double t0 = rs.SatEcoTemp + ecoSH;
            // Example: from t0 15, h first falls below the target at 11 (down 4) and rises above
            // it again at 11.3 (up 3), so EcoLiquidOutTemp is 11.3.
            int down = 0, up = 0;
            auto T = [&] { return t0 - down + 0.1 * up; };
            double h = g.liquidH(Pd, T());
            while (g && h >= target) {
                if (++down > kMaxKelvinSteps) {
                    g.fail(searchFailedMessage(QStringLiteral("liquid outlet temperature")));
                    break;
                }
                h = g.liquidH(Pd, T());
            }
            while (g && h <= target) {
                if (++up > kMaxTenthSteps) {
                    g.fail(searchFailedMessage(QStringLiteral("liquid outlet temperature")));
                    break;
                }
                h = g.liquidH(Pd, T());
            }
            if (!g)
                return g.status();
            rs.EcoLiquidOutTemp = T();
            rs.LiquidEnthalpy = h;
            // MixStateEnthalpy is set here but is overwritten by every probe of mixedGasState.
            rs.MixStateEnthalpy = h;
            capacities(rs.LiquidEnthalpy);
        } else {
            rs.EcoCapacity = (rs.EcoLiquidEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / kKcalPerW;
            rs.EcoMassFlow = g.div(kKcalPerW * rs.EcoCapacity, hEg - rs.EcoLiquidEnthalpy,
                                   "the enthalpy difference of the economizer gas");
            // The liquid leaves the subcooler at the "Auto" temperature the
            // duty above was worked out for (not at the rating data's
            // liquid temperature WorkTC - RefRatingSC, which would rate the
            // economizer below the plain cycle and show a liquid warmer
            // than the one entering the subcooler).
            rs.EcoLiquidOutTemp = t;
            rs.LiquidEnthalpy = g.liquidH(Pd, t);
            capacities(rs.LiquidEnthalpy);
            if (!g)
                return g.status();
        }
    }

    // Total flow.
    rs.TotalMassFlow = rs.MainMassFlow + rs.EcoMassFlow;

    // Compression efficiency.
    rs.IsenDischEnthalpy = g.statePS(Pd, rs.SuctionEntropy).H;
    // Isentropic work of the main flow from suction to Pd over the PowerInput held on entry. A
    // zero power fails through g.
    double e = g.div(std::fabs(rs.SuctionEnthalpy - rs.IsenDischEnthalpy) * rs.MainMassFlow, rs.PowerInput,
                     "the power input") /
               kKcalPerKW;
    if (!g)
        return g.status();
    e = ClampStageEfficiency(e);
    rs.StageEfficiency = e;
    if (!(e > 0))
        return RunStatus::failure(
            QStringLiteral("The calculation was stopped: the compression efficiency of the economizer point is not "
                           "positive.\r\nPlease check the operating conditions and the data of the model."));

    // First stage and mixing.
    rs.IsenEcoEnthalpy = g.statePS(Pe, rs.SuctionEntropy).H;
    // The first stage to Pe uses the same efficiency e, e.g. an isentropic rise of 8 kcal/kg at e
    // 0.8 gives 10.
    rs.Stage1Enthalpy = (rs.IsenEcoEnthalpy - rs.SuctionEnthalpy) / e + rs.SuctionEnthalpy;
    // Mass-weighted enthalpy of economizer gas and first-stage gas entering the second stage.
    rs.MixEnthalpy =
        g.div(rs.EcoMassFlow * hEg + rs.MainMassFlow * rs.Stage1Enthalpy, rs.TotalMassFlow, "the total mass flow");
    if (!g)
        return g.status();

    // State of the mixed gas at the economizer pressure, in 0.1 K steps.
    if (const RunStatus st = mixedGasState(g, Pe, ecoSH); !st)
        return st;

    // Second stage, power and discharge temperature.
    rs.IsenDischEnthalpy = g.statePS(Pd, rs.MixEntropyUsed * app.ECO_Isentropic_Factor).H;
    if (!g)
        return g.status();
    const double secondStage = std::fabs(rs.IsenDischEnthalpy - rs.MixEnthalpy);
    // Replaces PowerInput. The first-stage term already contains e through Stage1Enthalpy, so e
    // divides only the second-stage term.
    rs.PowerInput =
        (std::fabs(rs.SuctionEnthalpy - rs.Stage1Enthalpy) * rs.MainMassFlow + secondStage * rs.TotalMassFlow / e) /
        kKcalPerKW;
    // Discharge enthalpy is the mix plus the second-stage rise over e x Stage_2. A zero product
    // fails before the search.
    const double target = rs.MixEnthalpy + g.div(secondStage, e * app.Stage_2, "the second-stage factor");
    if (!g)
        return g.status();
    return CalcDischargeTemperature(target);
}
