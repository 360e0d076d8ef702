#include "engine/calculation/calckj.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingformport.h"
#include "engine/calculation/calccommon.h"
#include "engine/calculation/calcgroupshared.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/fitting/storedpoly.h"
#include "engine/point/ratinginputs.h"

#include <cmath>

namespace {

// The liquid temperature window compares a temperature with the economizer
// saturation temperature it was derived from; differences this small are
// left-overs of the subtractions, not a liquid outside the window.
constexpr double kLiquidWindowTolerance = 1e-9;

// Supply frequency whose reference power is ECOPower_B / PF_m.
constexpr int kReferenceHz = 50;
// Evaporating temperature up to which ECOPower_B / ECOPower_C apply.
constexpr double kReferencePowerTESplit = 13.0;

bool isOpening(double opening)
{
    return std::isfinite(opening) && opening >= 0.0 && opening <= 100.0;
}

// The steps of 10 % around the opening (floor, so that the pair never lies
// above it); on a step when the opening is a multiple of ten.
GuideVaneSteps tenPercentSteps(double opening)
{
    GuideVaneSteps s;
    s.lower = static_cast<int>(std::floor(opening / 10.0)) * 10;
    s.upper = opening == s.lower ? s.lower : s.lower + 10;
    return s;
}

QString stepText(int step)
{
    return IntToStr(step);
}

QString openingOutsideMessage(const char* vane, double opening)
{
    return QStringLiteral("The calculation was stopped: the ") + QString::fromLatin1(vane) +
           QStringLiteral(" guide-vane opening ") + FloatToStr(opening) +
           QStringLiteral(" % lies outside 0 .. 100 %.\r\nPlease enter an opening between 0 and 100 %.");
}

QString missingStepMessage(const QString& code, int step)
{
    const RatingState& rs = ratingState();
    return QStringLiteral("The calculation was stopped: the performance data hold no \"") + code +
           QStringLiteral("\" polynomial at the guide-vane step ") + stepText(step) +
           QStringLiteral(" % (refrigerant ") + rs.CurRefNo + QStringLiteral(", model ") + rs.CurModelNo +
           QStringLiteral(").\r\nPlease check the data of the model.");
}

QString noPositivePerformanceMessage(double power, double capacity)
{
    return QStringLiteral("The calculation was stopped: the performance data of the model give no positive ") +
           (power > 0.0 ? QStringLiteral("capacity") : QStringLiteral("power input")) +
           QStringLiteral(" at this operating point (power ") + FormatFloat(QStringLiteral("0.0"), power) +
           QStringLiteral(" kW, capacity ") + FormatFloat(QStringLiteral("0.0"), capacity) +
           QStringLiteral(" kW).\r\nThe operating point lies outside the data of the model.");
}

double modelField(const char* name)
{
    return CurrentModelField(name).value_or(0.0);
}

// Power ("P") and capacity ("Q") at the guide-vane steps, interpolated at the
// opening. `eval` gives the stored value of a code at a step text.
template <typename Eval>
bool powerAndCapacity(CalcGuard& g, const GuideVaneSteps& steps, double opening, Eval eval, double& power,
                      double& capacity)
{
    auto at = [&](const char* code, int step) {
        bool evaluated = false;
        const double v = eval(QString::fromLatin1(code), stepText(step), &evaluated);
        if (!evaluated)
            g.fail(missingStepMessage(QString::fromLatin1(code), step));
        return v;
    };
    const double pLo = at("P", steps.lower);
    const double qLo = at("Q", steps.lower);
    double pHi = pLo, qHi = qLo;
    if (!steps.onStep()) {
        pHi = at("P", steps.upper);
        qHi = at("Q", steps.upper);
    }
    if (!g)
        return false;
    power = InterpolateGuideVane(steps, opening, pLo, pHi);
    capacity = InterpolateGuideVane(steps, opening, qLo, qHi);
    return true;
}

// A temperature difference entry of the rating form (K; °F difference in
// Imperial).
std::optional<double> differenceEntry(const QString& text)
{
    const auto v = StrToFloat(text);
    if (!v)
        return std::nullopt;
    return isImperial() ? FahrenheitToKelvinDifference(*v) : *v;
}

}  // namespace

std::optional<GuideVaneSteps> Igv1Steps(double opening)
{
    if (!isOpening(opening))
        return std::nullopt;
    const double n = Igv1Position(opening);
    if (n > 5.0 && n < 10.0)
        return GuideVaneSteps{5, 10};
    return tenPercentSteps(n);
}

double Igv1Position(double opening)
{
    return double(Trunc(opening));
}

std::optional<GuideVaneSteps> Igv2Steps(double opening)
{
    if (!isOpening(opening))
        return std::nullopt;
    return tenPercentSteps(opening);
}

double InterpolateGuideVane(const GuideVaneSteps& steps, double opening, double atLower, double atUpper)
{
    if (steps.onStep())
        return atLower;
    return atLower + (atUpper - atLower) * (opening - steps.lower) / (steps.upper - steps.lower);
}

double KJPowerFactorCurve(double x)
{
    return 1.355 * std::pow(x, 5) - 5.843 * std::pow(x, 4) + 10.06 * std::pow(x, 3) - 8.846 * x * x + 4.101 * x + 0.066;
}

QString kjLiquidTooLowMessage(double limit)
{
    return *textBySuffixElseChinese(
        QStringLiteral("Liquid temp. is too low!\r\nMinimum liquid temp. limit:") + FloatToStr(limit),
        QStringLiteral("液管溫度過低!\r\n液管溫度下限:") + FloatToStr(limit));
}

QString kjLiquidTooHighMessage(double limit)
{
    return *textBySuffixElseChinese(
        QStringLiteral("Liquid temp. is too high!\r\nMaximum liquid temp. limit:") + FloatToStr(limit),
        QStringLiteral("液管溫度過高!\r\n液管溫度上限:") + FloatToStr(limit));
}

// Power and capacity from the stored polynomials at the entered opening
// (15-term sets per first guide-vane step) or, for the variable-speed groups,
// at the speed and the second guide vane's step (35-term sets).
static RunStatus storedPowerAndCapacity(CalcGuard& g, int group, bool poly35, double igv1)
{
    RatingState& rs = ratingState();
    double power = 0, capacity = 0;
    if (!poly35) {
        const auto steps = Igv1Steps(igv1);
        if (!steps)
            return RunStatus::failure(openingOutsideMessage("first", igv1));
        const QString load = PartLoadText(rs.PartLoad);
        auto eval = [&](const QString& code, const QString& step, bool* evaluated) {
            return EvalPoly15(rs.CurRefNo, rs.CurModelNo, code, step, load, rs.EcoFlag, rs.WorkTE, rs.WorkTC,
                              evaluated);
        };
        if (!powerAndCapacity(g, *steps, Igv1Position(igv1), eval, power, capacity))
            return g.status();
    } else {
        double speed = igv1;
        if (group == 34 && rs.SupplyHz == 60)
            speed = igv1 / 1.2;
        const auto steps = Igv2Steps(rs.CurRPM2);
        if (!steps)
            return RunStatus::failure(openingOutsideMessage("second", rs.CurRPM2));
        auto eval = [&](const QString& code, const QString& step, bool* evaluated) {
            return EvalPoly35(rs.CurRefNo, rs.CurModelNo, code, step, rs.WorkTE, rs.WorkTC, speed, evaluated);
        };
        if (!powerAndCapacity(g, *steps, rs.CurRPM2, eval, power, capacity))
            return g.status();
    }
    rs.PowerInput = power;
    rs.PolyCapacity = capacity;
    // A polynomial taken beyond the data it was fitted to can give a power or
    // a capacity of 0 or less; no figure worked out from it means anything.
    if (!(power > 0.0) || !(capacity > 0.0))
        return RunStatus::failure(noPositivePerformanceMessage(power, capacity));
    return RunStatus::success();
}

// The economizer outlet of the chosen mode: the condenser outlet's and the
// liquid's subcooling (a subcooler's entered outlet, or the flash tank's
// saturation).
static RunStatus economizerOutlet(RatingFormPort& form)
{
    RatingState& rs = ratingState();
    const QString condOutletText = form.EditUsefulSH2Text();
    const auto condOutlet = differenceEntry(condOutletText);
    if (!condOutlet)
        return RunStatus::failure(notAFloatMessage(condOutletText));
    if (form.ComboEcoModeItemIndex() == 1) {  // "Subcooler"
        const QString ecoOutletText = form.EditSuctionSH2_KJMText();
        const auto ecoOutlet = differenceEntry(ecoOutletText);
        if (!ecoOutlet)
            return RunStatus::failure(notAFloatMessage(ecoOutletText));
        rs.RefRatingSC = *condOutlet;
        rs.Subcooling = *ecoOutlet;
    } else {  // "Flash tank": the liquid leaves at the tank's saturation
        rs.RefRatingSC = *condOutlet;
        rs.Subcooling = rs.WorkTC - rs.SatEcoTemp;
        form.setEditSuctionSH2_KJMText(QStringLiteral("Auto"));
    }
    return RunStatus::success();
}

// CalcPerformanceKJ without the guard against table errors.
static RunStatus calcPerformanceKJ()
{
    RatingState& rs = ratingState();
    AppState& app = appState();
    // Figures this family does not work out: its discharge temperature is
    // shown as the fixed range of the results, and no liquid is injected into
    // the compression chamber. None of them may carry the value of a rating
    // of another series into this one's results.
    rs.CalcDischTemp = 0;
    rs.InjectionExtraPower = 0;
    rs.OilInjectionFlowUsed = 0;
    rs.OilInjectionFlow = 0;

    RatingFormPort* form = nullptr;
    if (const RunStatus st = BeginStoredPolyRun(form); !st)
        return st;

    const QString rpmText = form->EditRPMText();
    const auto igv1 = StrToFloat(rpmText);
    if (!igv1)
        return RunStatus::failure(notAFloatMessage(rpmText));

    const int group = app.Serial_Type;
    const bool poly35 = isVariableSpeedKJGroup(group);
    CalcGuard g;

    // ---- Power and capacity from the stored polynomials --------------------
    if (const RunStatus st = storedPowerAndCapacity(g, group, poly35, *igv1); !st)
        return st;

    // The model's own record for the constants below.
    FilterModelTableTo(rs.CurModelNo);

    // ---- Power factor (a fraction) ---------------------------------------
    if (group == 35) {
        rs.PowerFactor = modelField("ECOPower_A");
    } else {
        const bool lowTE = rs.WorkTE <= kReferencePowerTESplit;
        const double reference = rs.SupplyHz == kReferenceHz ? modelField(lowTE ? "ECOPower_B" : "PF_m")
                                                             : modelField(lowTE ? "ECOPower_C" : "PF_s");
        const double x = g.div(rs.PowerInput, reference, "the reference power of the model");
        if (!g)
            return g.status();
        rs.PowerFactor = KJPowerFactorCurve(x);
    }
    rs.ViBaseCapacity = rs.PolyCapacity;
    rs.ViBasePower = rs.PowerInput;

    // ---- Evaporating side and intermediate pressure ----------------------
    rs.EvapPressure = g.satByT(rs.WorkTE).ABSPRESS2;
    rs.SuctionSuperheat = EnteredSuctionSuperheat(rs);
    rs.RefRatingSH = app.ST_Superheat_Suction;
    rs.RefRatingSC = app.CT_SubCooling;
    if (!g)
        return g.status();

    const double mult = rs.CurRPM == 0 ? modelField("Pm_A")
                                       : g.finite(std::pow(rs.CurRPM2 / 100.0, modelField("Pm_B")),
                                                  "the guide-vane term of the intermediate pressure");
    const double ratioTerm = g.div(rs.EvapPressure, rs.CondPressure, "the condensing pressure");
    rs.EcoPressure = g.finite(
        modelField("KJ_Pr1") * mult * std::sqrt(rs.EvapPressure * rs.CondPressure) + modelField("Pm_C") * ratioTerm,
        "the intermediate pressure");
    if (!g)
        return g.status();

    SetEcoSaturation(g, rs.EcoPressure);
    rs.Subcooling = rs.WorkTC - rs.SatEcoTemp;
    if (!g)
        return g.status();

    // ---- States ------------------------------------------------------------
    // Suction, rating data and condenser; the liquid leaving the condenser
    // lies on the bubble line when the rating subcooling is 0.
    CalcRatingCycleStates(g);
    if (!g)
        return g.status();

    // ---- Flash-tank flows --------------------------------------------------
    const double flashRatio = g.div(rs.RatingLiquidEnthalpy - rs.EcoH1, rs.EcoH2 - rs.RatingLiquidEnthalpy,
                                    "the enthalpy difference of the flash tank");
    rs.MainMassFlow = g.div(rs.PolyCapacity * kKcalPerKW, rs.RatingSuctionEnthalpy - rs.EcoH1,
                            "the enthalpy difference of the rating cycle") *
                      g.div(rs.RatingSpecVolume, rs.SuctionSpecVolume, "the suction specific volume");
    rs.EcoMassFlow = rs.MainMassFlow * flashRatio;
    if (!g)
        return g.status();

    // ---- Liquid temperature window ----------------------------------------
    const double liquidTemp = rs.WorkTC - rs.Subcooling;
    if (liquidTemp < rs.SatEcoTemp - kLiquidWindowTolerance) {
        rs.Subcooling = rs.WorkTC - rs.SatEcoTemp;
        rs.EcoLiquidOutTemp = rs.SatEcoTemp;
        return RunStatus::refusal(kjLiquidTooLowMessage(rs.EcoLiquidOutTemp));
    }
    if (rs.Subcooling < rs.RefRatingSC - kLiquidWindowTolerance) {
        rs.Subcooling = rs.RefRatingSC;
        rs.EcoLiquidOutTemp = rs.WorkTC - rs.Subcooling;
        return RunStatus::refusal(kjLiquidTooHighMessage(rs.EcoLiquidOutTemp));
    }

    // ---- Economizer outlet of the chosen mode -----------------------------
    if (const RunStatus st = economizerOutlet(*form); !st)
        return st;

    // A subcooling of 0 puts the liquid on the saturation line: its enthalpy
    // is that of the saturated liquid (never the empty two-phase record).
    const double hL = g.liquidH(rs.CondPressure, rs.WorkTC - rs.Subcooling);
    rs.EcoLiquidOutTemp = rs.WorkTC - rs.Subcooling;
    if (!g)
        return g.status();

    // ---- Results -------------------------------------------------------------
    rs.EcoCapacity = rs.MainMassFlow * (rs.RatingLiquidEnthalpy - hL) / kKcalPerW;
    rs.CoolingCapacity = (rs.SuctionEnthalpy - hL) * rs.MainMassFlow / kKcalPerKW * 1000.0;
    SetMotorCooling(g, rs.PowerInput * app.ST_LItoMotorCapacity * kWPerKW, hL);
    rs.TotalMassFlow = rs.MainMassFlow + rs.EcoMassFlow;
    if (isFixedSpeedKJGroup(group))
        rs.TotalMassFlow += rs.MotorInjectionFlow;
    rs.PressureRatio = g.div(rs.CondPressure, rs.EvapPressure, "the evaporating pressure");
    // The ideal Vi is not shown for this family: a refrigerant without an
    // isentropic exponent leaves it 0 rather than stopping the rating.
    rs.IdealVi = rs.RefK_Value != 0.0 && rs.PressureRatio > 0.0
                     ? g.finite(std::pow(rs.PressureRatio, 1.0 / rs.RefK_Value), "the ideal Vi")
                     : 0.0;
    rs.OilVolumeFlow = app.ST_OilVolumeFlow;
    rs.OilCoolerCapacity = rs.PowerInput * app.ST_OilCoolerCapacity;
    rs.OilCoolerOutTemp = app.ST_OilCoolerOut;
    if (!g)
        return g.status();

    // Volumetric efficiency against the swept volume at the opening; 0 when
    // the model gives no swept volume or the opening is 0, so that no figure
    // of an earlier rating is shown for this one.
    const double swept = modelField("Std_50Hz_Volume");
    const double sweptAtOpening = swept * rs.CurRPM / 100.0;
    rs.VolumetricEfficiency =
        swept > 0 && sweptAtOpening != 0.0 ? rs.MainMassFlow * rs.SuctionSpecVolume / sweptAtOpening * 100.0 : 0.0;

    SetIsentropicEfficiency(g, rs.EcoPressure, 1.0);
    if (!g)
        return g.status();

    app.PointPower = rs.PowerInput * 1000.0;
    app.PointCapacity = rs.CoolingCapacity;
    app.PointCurrent = MotorCurrentOf(g, rs.PowerInput, rs.SupplyVolt, rs.PowerFactor, kPowerFactorFraction);
    app.PointMassFlow = rs.TotalMassFlow;
    rs.UsefulCapacity = rs.CoolingCapacity;
    rs.HeatRejection = rs.PowerInput * 1000.0 + rs.CoolingCapacity;
    if (!g)
        return g.status();

    // The tenth cell is a fixed text of the family.
    TableCellRules cells;
    cells.cell10SI = QStringLiteral("15.4~19.2");
    cells.cell10Imperial = QStringLiteral("52.5~65.5");
    FillTableCellResults(form->chkIsEconomiserChecked(), cells);
    return RunStatus::success();
}

RunStatus CalcPerformanceKJ()
{
    return GuardTableErrors(calcPerformanceKJ);
}
