/*
 * Turns the rating state's results into the 26 result texts and puts them in the rating form.
 * formatPerformanceResults picks the KJ branch or the standard branch by Serial_Type and lets it
 * edit a copy of ResultTexts. It then swaps the copy back and copies each slot into those of the
 * form's result labels that exist. FormatPerformanceResults wraps this in GuardTableErrors. Every
 * figure goes through fmt, so a NaN from divide or from a failed voltage lookup shows as "--". The
 * Imperial display converts capacities, mass flows, pressures and temperatures through the units
 * helpers. The SI display shows the stored values, with W figures turned into kW.
 */
#include "engine/checks/formatresults.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingformport.h"
#include "engine/base/units.h"
#include "engine/calculation/calccommon.h"
#include "engine/data/tableerrors.h"
#include "engine/point/ratinginputs.h"

#include <cmath>

namespace {

// Factor applied to the oil volume flow (slot 16) in Imperial display, in both branches.
constexpr double kOilFlowImperial = 3.66583333333333;

// Format masks for one, two and three decimals.
const QString m1 = QStringLiteral("0.0");
const QString m2 = QStringLiteral("0.00");
const QString m3 = QStringLiteral("0.000");

// A figure with its mask; "--" when it could not be worked out.
QString fmt(const QString& mask, double value)
{
    // NaN and infinities both become "--", so a failed division never reaches FormatFloat.
    if (!std::isfinite(value))
        return QStringLiteral("--");
    return FormatFloat(mask, value);
}

// Quotient, or NaN (shown as "--") when the divisor is zero.
double divide(double a, double b)
{
    // NaN rather than a throw or zero, so the slot shows "--" and the other slots are still
    // filled.
    return b != 0.0 ? a / b : std::nan("");
}
// The same for the divisions of the motor current.
double divideCurrent(double a, double b, CurrentDivisor)
{
    return divide(a, b);
}

// Fills the slots of the standard groups. Slots 2, 7, 16–18 and 21–23 depend on ComboEcoKind and
// are touched only for kinds 0, 1 and 2. For any other index they keep the text copied from
// ResultTexts. Slots 12–15 exist only with the economizer box checked and are emptied without it.
void standardBranch(RatingFormPort& form, std::array<QString, 27>& t)
{
    const AppState& app = appState();
    const RatingState& s = ratingState();
    const bool imp = isImperial();
    const bool eco = form.chkIsEconomiserChecked();
    const int kind = form.ComboEcoKindItemIndex();
    const bool kind0 = kind == 0;
    const bool kind12 = kind == 1 || kind == 2;
    const bool knownKind = kind0 || kind12;
    const int serial = app.SerialNo;

    // CoolingCapacity is held in W; C is in kW, the unit that cap and the COP division expect.
    const double C = s.CoolingCapacity / 1000;
    const double P = s.PowerInput;
    const double cap = imp ? kKWToKBtu : 1.0;  // kW -> display capacity
    const double mass = imp ? kKgToLb : 1.0;   // kg/h -> display mass flow
    auto temp = [imp](double c) { return imp ? CelsiusToFahrenheit(c) : c; };

    t[1] = fmt(m1, C * cap);
    // Kind 0 shows the chamber injection flow; kinds 1 and 2 empty the slot.
    if (knownKind)
        t[2] = kind0 ? fmt(m2, s.OilInjectionFlowUsed * mass) : QString();
    t[3] = fmt(m1, s.UsefulCapacity / 1000 * cap);
    t[4] = fmt(m1, P);

    // The speed-controlled drives show the motor's current, at the voltage
    // of the entered speed (the table cell of the point shows the same).
    CalcGuard g;
    // A failed voltage lookup is not an error here: the voltage becomes NaN, so the current slot
    // shows "--" and formatting goes on.
    double volt = CurrentVoltageOfPoint(g, form);
    if (!g)
        volt = std::nan("");
    t[5] = fmt(m1, ThreePhaseCurrent(P, volt, s.PowerFactor, kPowerFactorPercent, divideCurrent));
    t[6] = fmt(m3, divide(C, P) * cap);
    if (knownKind)
        t[7] = kind0 ? fmt(m2, s.InjectionExtraPower) : QString();
    t[8] = fmt(m1, s.MainMassFlow * mass);
    t[9] = fmt(m1, s.TotalMassFlow * mass);
    // Caption 1 names the economizer operation, caption 2 the plain one.
    t[10] = form.lbl_Cal_OperateCaption(eco ? 1 : 2);
    t[11] = fmt(m1, temp(s.EcoLiquidOutTemp));
    if (eco) {
        t[12] = fmt(m1, s.EcoMassFlow * mass);
        t[13] = fmt(m2, s.EcoCapacity / 1000 * cap);
        t[14] = fmt(m1, temp(s.SatEcoTemp));
        // EcoPressure is in kgf/cm²: psia with one decimal in Imperial, bar with two decimals in
        // SI.
        t[15] = imp ? fmt(m1, s.EcoPressure * kKgfToPsi) : fmt(m2, s.EcoPressure * kKgfToBar);
    } else {
        for (int i = 12; i <= 15; ++i)
            t[i].clear();
    }
    if (knownKind) {
        if (kind12) {
            t[16] = fmt(m2, s.OilVolumeFlow * (imp ? kOilFlowImperial : 1.0));
            // A stored outlet temperature of exactly 0 means no figure, and the slot is left
            // empty.
            t[17] = s.OilCoolerOutTemp == 0 ? QString() : fmt(m1, temp(s.OilCoolerOutTemp));
            t[18] = fmt(m2, s.OilCoolerCapacity * cap);
        } else {
            t[16].clear();
            t[17].clear();
            t[18].clear();
        }
    }
    t[19] = fmt(m1, temp(s.CalcDischTemp));

    // Vi.
    if (serial == 93 || serial == 94 || serial == 96 || serial == 97) {
        // Only the stored values 100, 200 and 300 map to a level; any other value leaves slot 20
        // with its previous text.
        if (s.IdealVi == 100)
            t[20] = ViLevelText(ViLevel::Low);
        else if (s.IdealVi == 200)
            t[20] = ViLevelText(ViLevel::Medium);
        else if (s.IdealVi == 300)
            t[20] = ViLevelText(ViLevel::High);
    } else if (serial == 14 || serial == 15 || serial == 8 || serial == 9 || serial == 141 ||
               s.CurRefNo == QLatin1String("212")) {
        t[20].clear();
    } else if (serial == 131) {
        // Series 131 has only two levels: for example 3.5 and above show High, and 3.4 shows Low.
        t[20] = ViLevelText(s.IdealVi >= 3.5 ? ViLevel::High : ViLevel::Low);
    } else {
        // Any other series shows the numeric Vi with one decimal.
        t[20] = fmt(m1, s.IdealVi);
    }

    if (knownKind)
        t[21] = kind0 ? fmt(m2, s.OilCoolerCapacity * cap) : QString();
    if (knownKind) {
        // Motor injection flow and heat are shown for kinds 0 and 1 and emptied for kind 2.
        if (kind == 0 || kind == 1) {
            t[22] = fmt(m2, s.MotorInjectionFlow * mass);
            t[23] = fmt(m1, s.MotorCoolingHeat / 1000 * cap);
        } else {
            t[22].clear();
            t[23].clear();
        }
    }
    t[24] = fmt(m2, s.IsentropicEfficiency);
    t[25] = fmt(m2, s.VolumetricEfficiency);
    t[26] = fmt(m1, s.HeatRejection / 1000 * cap);
}

// Fills every slot for the KJ family. Slot 20 carries the pressure ratio instead of Vi. SI and
// Imperial are written as two separate lists instead of through conversion factors.
void kjBranch(RatingFormPort& form, std::array<QString, 27>& t)
{
    const AppState& app = appState();
    const RatingState& s = ratingState();
    const bool imp = isImperial();
    const int group = app.Serial_Type;
    const double C = s.CoolingCapacity / 1000;
    const double P = s.PowerInput;

    // Variable-speed groups show caption 4 when ComboEcoMode is not 0, otherwise caption 3; the
    // other KJ groups always show caption 3.
    if (isVariableSpeedKJGroup(group))
        t[10] = form.lbl_Cal_OperateCaption(form.ComboEcoModeItemIndex() != 0 ? 4 : 3);
    else
        t[10] = form.lbl_Cal_OperateCaption(3);
    t[4] = fmt(m1, P);
    // Here the supply voltage comes straight from the rating state, and the power factor is passed
    // as a fraction rather than as a percent.
    t[5] = fmt(m1, ThreePhaseCurrent(P, s.SupplyVolt, s.PowerFactor, kPowerFactorFraction, divideCurrent));
    t[20] = fmt(m2, s.PressureRatio);

    if (!imp) {
        t[1] = fmt(m1, C);
        t[26] = fmt(m1, s.HeatRejection / 1000);
        t[3] = fmt(m1, s.UsefulCapacity / 1000);
        // SerialNo 331 shows heat rejection over power with two decimals instead of the cooling
        // COP.
        t[6] = app.SerialNo == 331 ? fmt(m2, divide(s.HeatRejection / 1000, P)) : fmt(m3, divide(C, P));
        t[8] = fmt(m1, s.MainMassFlow);
        t[9] = fmt(m1, s.TotalMassFlow);
        t[11] = fmt(m1, s.EcoLiquidOutTemp);
        t[14] = fmt(m1, s.SatEcoTemp);
        t[15] = fmt(m2, s.EcoPressure * kKgfToBar);
        t[12] = fmt(m1, s.EcoMassFlow);
        // The subcooler load is held in W and shown in kW, as on the
        // Imperial side and in the standard branch.
        t[13] = fmt(m1, s.EcoCapacity / 1000);
        t[16] = fmt(m2, s.OilVolumeFlow);
        // A non-zero outlet temperature is shown as an upper bound ("< value"); zero shows "--".
        t[17] = s.OilCoolerOutTemp == 0 ? QStringLiteral("--") : QStringLiteral("< ") + fmt(m1, s.OilCoolerOutTemp);
        // Slots 18 and 19 show fixed range texts in SI, not computed figures.
        t[18] = QStringLiteral("15.4~19.2");
        t[7] = fmt(m2, s.InjectionExtraPower);
        t[21] = fmt(m2, s.OilCoolerCapacity);
        t[2] = fmt(m2, s.OilInjectionFlowUsed);
        t[22] = fmt(m2, s.MotorInjectionFlow);
        t[23] = fmt(m1, s.MotorCoolingHeat / 1000);
        t[19] = QStringLiteral("60~65");
    } else {
        t[1] = fmt(m1, C * kKWToKBtu);
        t[26] = fmt(m1, s.HeatRejection / 1000 * kKWToKBtu);
        t[3] = fmt(m1, s.UsefulCapacity / 1000 * kKWToKBtu);
        t[23] = fmt(m1, s.MotorCoolingHeat / 1000 * kKWToKBtu);
        if (app.SerialNo == 331)
            t[6] = fmt(m2, divide(s.HeatRejection / 1000, P) * kKWToKBtu) + QStringLiteral(" (") +
                   fmt(m2, divide(C, P) * kKWToKBtu) + QLatin1Char(')');
        else
            t[6] = fmt(m3, divide(C, P) * kKWToKBtu);
        t[8] = fmt(m1, s.MainMassFlow * kKgToLb);
        t[9] = fmt(m1, s.TotalMassFlow * kKgToLb);
        t[12] = fmt(m1, s.EcoMassFlow * kKgToLb);
        t[11] = fmt(m1, CelsiusToFahrenheit(s.EcoLiquidOutTemp));
        t[14] = fmt(m1, CelsiusToFahrenheit(s.SatEcoTemp));
        t[15] = fmt(m1, s.EcoPressure * kKgfToPsi);
        t[13] = fmt(m2, s.EcoCapacity / 1000 * kKWToKBtu);
        t[16] = fmt(m2, s.OilVolumeFlow * kOilFlowImperial);
        t[17] = s.OilCoolerOutTemp == 0 ? QStringLiteral("--")
                                        : QStringLiteral("< ") + fmt(m1, CelsiusToFahrenheit(s.OilCoolerOutTemp));
        // Imperial slot 18 shows the oil cooler capacity, the same figure as slot 21, where SI
        // shows a fixed range.
        t[18] = fmt(m2, s.OilCoolerCapacity * kKWToKBtu);
        t[21] = fmt(m2, s.OilCoolerCapacity * kKWToKBtu);
        t[7] = fmt(m2, s.InjectionExtraPower);
        t[2] = fmt(m2, s.OilInjectionFlowUsed * kKgToLb);
        t[22] = fmt(m2, s.MotorInjectionFlow * kKgToLb);
        // Imperial slot 19 is again a fixed range text.
        t[19] = QStringLiteral("140~149");
    }
    t[24] = fmt(m2, s.IsentropicEfficiency);
    t[25] = fmt(m2, s.VolumetricEfficiency);
}

}  // namespace

// FormatPerformanceResults without the guard against table errors.
static RunStatus formatPerformanceResults()
{
    // Every check that can fail comes before any slot or label is written, so a failure leaves the
    // previous texts in place.
    RatingFormPort* form = ratingForm();
    if (!form)
        return RunStatus::failure(noRatingFormMessage());
    const int group = appState().Serial_Type;
    RatingState& s = ratingState();
    const bool kj = isKJGroup(group);

    // Maximum allowed pressure ratio of the KJ family: stored for groups 34
    // and 35, else the model's polynomial in the IGV opening.
    double maxRatio = 0;
    if (kj) {
        if (isVariableSpeedKJGroup(group)) {
            maxRatio = s.MaxPressureRatio;
        } else {
            // EditRPM is read only for KJ groups other than 34 and 35, and only they can fail on
            // it.
            const QString text = form->EditRPMText();
            const auto x = StrToFloat(text);
            if (!x)
                return RunStatus::failure(notAFloatMessage(text));
            // Sums PF_X[i] × x^i for i = 0..9 by powers of the entry. For example, PF_X = {1, 0.5,
            // 0, …} with x = 2 gives 1 + 0.5 × 2 = 2.
            double power = 1;
            for (int i = 0; i <= 9; ++i) {
                maxRatio += s.PF_X[static_cast<size_t>(i)] * power;
                power *= *x;
            }
        }
    }

    // The branches edit a copy that starts from the current texts; swapping it back replaces
    // ResultTexts in one step and keeps the slots a branch leaves alone.
    std::array<QString, 27> texts = s.ResultTexts;
    if (kj)
        kjBranch(*form, texts);
    else if (group == 0 || group == 1 || group == 2 || group == 4 || group == 5 || group == 8 || group == 9 ||
             group == 10 || group == 12 || group == 13 || group == 14 || group == 15)
        standardBranch(*form, texts);
    // Groups outside both lists reach this point unchanged and only have their existing texts
    // shown.
    s.ResultTexts.swap(texts);

    if (kj)
        form->setEdit_27Caption(fmt(m2, maxRatio));
    // Slot 0 is never shown, and a slot whose label the form lacks is kept in ResultTexts only.
    for (int i = 1; i <= 26; ++i)
        if (form->hasResultLabel(i))
            form->setResultLabelCaption(i, s.ResultTexts[static_cast<size_t>(i)]);
    // A warning: the figures stand and the run goes on.
    if (kj && maxRatio < s.PressureRatio)
        showMessage(
            QStringLiteral("Pressure ratio out of application !!\r\nIt should be less than Max allow pressure ratio."),
            MsgKind::Warning);
    return RunStatus::success();
}

// Slot 0 is left as it is. The form part runs only when a rating form exists, so clearing without
// a form still empties the texts.
void ClearPerformanceResults()
{
    RatingState& s = ratingState();
    for (int i = 1; i <= 26; ++i)
        s.ResultTexts[static_cast<size_t>(i)].clear();
    if (RatingFormPort* form = ratingForm())
        form->ClearPerformanceResults();
}

RunStatus FormatPerformanceResults()
{
    // The unguarded routine runs inside GuardTableErrors, which returns its status.
    return GuardTableErrors(formatPerformanceResults);
}

QString ViLevelText(ViLevel level)
{
    switch (level) {
    case ViLevel::Low:
        return textOfLanguage(QStringLiteral("Low"), QStringLiteral("低"), QStringLiteral("低"),
                              QStringLiteral("Низкий"));
    case ViLevel::Medium:
        return textOfLanguage(QStringLiteral("Medium"), QStringLiteral("中"), QStringLiteral("中"),
                              QStringLiteral("Средний"));
    // High falls to the shared return below, so any value outside the three cases also gives
    // "High".
    case ViLevel::High: break;
    }
    return textOfLanguage(QStringLiteral("High"), QStringLiteral("高"), QStringLiteral("高"),
                          QStringLiteral("Высокий"));
}
