/*
 * Shared steps for the stored-polynomial screw groups, all working on ratingState() and
 * appState(). BeginStoredPolyRun comes first: it empties the table cells and fixes CurRefNo and
 * CurModelNo, which later messages quote. ApplyPartLoadCapacity runs before the cycle states and
 * sets PartLoadPowerPercent. ApplyPartLoadPower reads that value once PressureRatio is known, so
 * it must run after both. OilCoolerOutlet and FillStoredPolyTableCells finish a point from the
 * duty and the results already stored.
 */
#include "engine/calculation/calcgroupshared.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingformport.h"
#include "engine/data/datamodule.h"

#include <cmath>

namespace {

// Pressure ratio at which the part-load power changes its form.
constexpr double kPartLoadRatioPivot = 3.08044;

// Gives nothing when the table is closed, has no record or holds a null in the field; otherwise
// the field's text, so an empty record key never becomes a number.
std::optional<QString> currentKeyText(TSafeTable& tb, const char* field)
{
    if (!tb.Active() || tb.IsEmpty())
        return std::nullopt;
    const TField f = tb.FieldByName(QString::fromLatin1(field));
    if (f.IsNull())
        return std::nullopt;
    return f.AsString();
}

}  // namespace

std::optional<QString> CurrentRefNoText()
{
    return currentKeyText(DMAllData().tbRef_Kind, "Ref_No");
}

std::optional<QString> CurrentModelNoText()
{
    return currentKeyText(DMAllData().tbModel, "ModelNo");
}

// Has the same three checks as currentKeyText; callers use value_or(0.0) or test the result to
// tell an empty limit from a stored 0.
std::optional<double> CurrentModelField(const char* name)
{
    TSafeTable& tb = DMAllData().tbModel;
    if (!tb.Active() || tb.IsEmpty())
        return std::nullopt;
    const TField f = tb.FieldByName(QString::fromLatin1(name));
    if (f.IsNull())
        return std::nullopt;
    return f.AsFloat();
}

RunStatus BeginStoredPolyRun(RatingFormPort*& form)
{
    RatingState& rs = ratingState();
    // Clearing comes before any check, so every failure below leaves all ten cells empty.
    for (QString& cell : rs.TableCellResults)
        cell.clear();
    form = ratingForm();
    if (!form)
        return RunStatus::failure(noRatingFormMessage());
    const auto refNo = CurrentRefNoText();
    if (!refNo)
        return RunStatus::failure(noRefrigerantRecordMessage());
    const auto modelNo = CurrentModelNoText();
    if (!modelNo)
        return RunStatus::failure(noModelRecordMessage());
    rs.CurRefNo = *refNo;
    rs.CurModelNo = *modelNo;
    return RunStatus::success();
}

void SetPointFigures(CalcGuard& g, const RatingFormPort& form)
{
    const RatingState& rs = ratingState();
    AppState& app = appState();
    app.PointPower = rs.PowerInput * 1000.0;
    app.PointCapacity = rs.CoolingCapacity;
    // The speed-controlled series (GQ-V and its kin) at the voltage of the
    // entered speed, as the rating form shows their current.
    const double volt = CurrentVoltageOfPoint(g, form);
    // A voltage fault already recorded in g skips the current calculation and shows 0 rather than
    // dividing by a bad voltage.
    app.PointCurrent = g ? MotorCurrentOf(g, rs.PowerInput, volt, rs.PowerFactor) : 0.0;
    app.PointMassFlow = rs.TotalMassFlow;
    app.PointPF = rs.PowerFactor;
}

QString noRefrigerantRecordMessage()
{
    return QStringLiteral(
        "The calculation was stopped: no refrigerant is chosen.\r\n"
        "Please choose a refrigerant of the series.");
}

QString noModelRecordMessage()
{
    return QStringLiteral(
        "The calculation was stopped: no model is chosen.\r\n"
        "Please choose a model of the series.");
}

QString noInjectionKindMessage()
{
    return QStringLiteral(
        "The calculation was stopped: no kind of liquid injection is chosen for the "
        "economizer.\r\nPlease choose one and calculate again.");
}

QString noStoredPolynomialMessage(const QString& code, const QString& speed)
{
    const RatingState& rs = ratingState();
    return QStringLiteral("The calculation was stopped: the performance data of the model hold no \"") + code +
           QStringLiteral("\" polynomial (refrigerant ") + rs.CurRefNo + QStringLiteral(", model ") + rs.CurModelNo +
           QStringLiteral(", speed ") + speed + QStringLiteral(").\r\nPlease check the data of the model.");
}

double PartLoadCapacityCurve(double p)
{
    const AppState& a = appState();
    return a.PartLoad_Capa_Percent_A * p * p + a.PartLoad_Capa_Percent_B * p + a.PartLoad_Capa_Percent_C;
}

double PartLoadPowerCurve(double p)
{
    const AppState& a = appState();
    const double L = 100.0 * p;
    return a.PartLoad_Power_Percent_A * L * L + a.PartLoad_Power_Percent_B * L + a.PartLoad_Power_Percent_C;
}

double PartLoadMotorEfficiency(double p)
{
    const AppState& a = appState();
    const double L = 100.0 * p;
    return (a.PartLoad_Motor_Effect_A * L * L + a.PartLoad_Motor_Effect_B * L + a.PartLoad_Motor_Effect_C) / 100.0;
}

double ApplyPartLoadCapacity(double p, double qRatio)
{
    RatingState& rs = ratingState();
    double f = 1.0;
    // At full load f stays 1 and PolyCapacity is left as it is; qRatio is applied only together
    // with the curve.
    if (p != 1.0) {
        f = PartLoadCapacityCurve(p);
        rs.PolyCapacity = f * rs.PolyCapacity * qRatio;
        rs.PartLoadPowerPercent = PartLoadPowerCurve(p);
        rs.PartLoadCapacityFactor = f;
    }
    rs.MotorEfficiency = PartLoadMotorEfficiency(p);
    // The Vi base figures and CompressorPower are taken after the capacity scaling but before any
    // part-load power change.
    rs.ViBasePower = rs.PowerInput;
    rs.ViBaseCapacity = rs.PolyCapacity;
    rs.CompressorPower = rs.PowerInput;
    return f;
}

void ApplyPartLoadPower(CalcGuard& g, double p)
{
    RatingState& rs = ratingState();
    const AppState& a = appState();
    // Example: a PressureRatio of 6.16 gives m = 2 when the limit allows; with k = 1.2 the factor
    // is 2^0.2 = 1.149. With PowerInput 100 and p = 0.5, d = 0.149 × 100 × 0.5 × 100/75 = 9.9.
    double m = rs.PressureRatio / kPartLoadRatioPivot;
    if (m > a.PartLoad_Power_Comp_Limit)
        m = a.PartLoad_Power_Comp_Limit;
    rs.PartLoadCompressionFactor = g.pow(m, rs.RefK_Value - 1.0, "the pressure ratio of the part-load power");
    const double d = std::fabs(1.0 - rs.PartLoadCompressionFactor) * rs.PowerInput * (1.0 - p) * 100.0 / 75.0;
    const double b = rs.PowerInput * a.PartLoad_Power_Comp_A * rs.PartLoadPowerPercent / 100.0;
    // Above the pivot ratio d is added to the curve power b; at or below it d is taken off.
    rs.PowerInput = (rs.PressureRatio > kPartLoadRatioPivot ? b + d : b - d) * rs.Part_P_RATIO;
    rs.CompressorPower = rs.PowerInput;
}

void OilCoolerOutlet(double floorTemp)
{
    RatingState& rs = ratingState();
    const AppState& a = appState();
    const double flowHeat = rs.OilVolumeFlow * a.Oil_Ratio * a.Oil_Heat;
    // Starting at true means a zero or non-finite oil term also ends at the floor instead of
    // keeping an older outlet.
    bool atFloor = true;
    if (flowHeat != 0.0 && std::isfinite(flowHeat)) {
        // Example: an entry of 80 °C, a 10 kW duty, a 5 m³/h flow, Oil_Ratio 0.9 and Oil_Heat 0.45
        // give 80 − 0.86 × 10 / 5 / 0.9 / 0.45 = 75.75 °C. That is above a 40 °C floor, so it is
        // kept.
        const double out =
            rs.DischTempEntry - kKcalPerW * rs.OilCoolerCapacity / rs.OilVolumeFlow / a.Oil_Ratio / a.Oil_Heat;
        if (std::isfinite(out)) {
            rs.OilCoolerOutTemp = out;
            atFloor = out < floorTemp;
        }
    }
    if (!atFloor)
        return;
    rs.OilCoolerOutTemp = floorTemp;
    // The flow is the one that carries the duty from DischTempEntry down to the floor. An entry
    // equal to the floor divides by zero, and the flow then becomes 0.
    const double flow = kKcalPerW * rs.OilCoolerCapacity / a.Oil_Ratio / a.Oil_Heat / (rs.DischTempEntry - floorTemp);
    rs.OilVolumeFlow = std::isfinite(flow) ? flow : 0.0;
}

void FillStoredPolyTableCells(bool economizer, bool liquidEmptyWithoutEcoImperial)
{
    TableCellRules rules;
    rules.imperialPlainLiquidEmpty = liquidEmptyWithoutEcoImperial;
    FillTableCellResults(economizer, rules);
}
