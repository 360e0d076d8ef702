// The rating form's entries: what a change withdraws, the conversions when
// an entry changes its meaning, the minimum checks on leaving a field, and
// the economizer box.
#include "rating/performance.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/base/units.h"
#include "engine/checks/formatresults.h"
#include "engine/checks/limitchecks.h"
#include "engine/data/datamodule.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "rating/updown.h"
#include "shell/modalwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// Temperature entry in °C.
double toCelsius(double entry)
{
    return isImperial() ? FahrenheitToCelsius(entry) : entry;
}

}  // namespace

// ---- Withdrawal -----------------------------------------------------------------------

void TfrmPerformance::EditLiquidTempChange(QObject*)
{
    withdraw();
}

void TfrmPerformance::EditDischTempChange(QObject*)
{
    withdraw();
}

void TfrmPerformance::EditUsefulSHChange(QObject*)
{
    withdraw();
}

void TfrmPerformance::EditSuctionSHChange(QObject*)
{
    disableResultButtons();
}

void TfrmPerformance::EditSuctionSH2_KJMChange(QObject*)
{
    disableResultButtons();
}

void TfrmPerformance::ComboEcoKindChange(QObject*)
{
    ::ClearPerformanceResults();
}

void TfrmPerformance::EditPartLoadChange(QObject* sender)
{
    withdraw();
    if (appState().Serial_Type == 10) {
        UpdatePerformanceRanges();
        PlotApplication(sender);
    }
}

void TfrmPerformance::EditTEChange(QObject* sender)
{
    setControlVisible(QStringLiteral("lbl_TE_M1"), false);
    setControlVisible(QStringLiteral("lbl_TE_M2"), false);
    withdraw();
    // A number being typed ("" or "-") is not converted yet.
    auto* changed = qobject_cast<QLineEdit*>(sender);
    if (changed && (changed->text().isEmpty() || changed->text() == QLatin1String("-")))
        return;
    if (convertsTEandTC() && !isKJGroup(appState().Serial_Type))
        PlotApplication(sender);
}

void TfrmPerformance::EditTCChange(QObject* sender)
{
    EditTEChange(sender);
}

void TfrmPerformance::EditTEExit(QObject*)
{
    const int group = appState().Serial_Type;
    if (isFixedSpeedKJGroup(group))
        Judge_KJ();
    else if (isVariableSpeedKJGroup(group))
        Judge_KJ_VFD();
}

void TfrmPerformance::EditTCExit(QObject* sender)
{
    EditTEExit(sender);
}

void TfrmPerformance::EditRPMExit(QObject* sender)
{
    EditTEExit(sender);
}

void TfrmPerformance::UpDownRPMClick(QObject* sender)
{
    EditTEExit(sender);
}

void TfrmPerformance::UpDownRPM2Click(QObject*)
{
    const int group = appState().Serial_Type;
    if (isVariableSpeedKJGroup(group))
        Judge_KJ_VFD();
    ::ClearPerformanceResults();
}

// ---- Speed ---------------------------------------------------------------------------------

void TfrmPerformance::EditRPMChange(QObject*)
{
    const QString te = EditTE->text();
    const QString tc = EditTC->text();
    EditTEChange(nullptr);
    UpdatePerformanceRanges();
    if (convertsTEandTC() && !isKJGroup(appState().Serial_Type))
        PlotApplication(nullptr);
    ratingState().CurRefNo = DMAllData().tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
    const int group = appState().Serial_Type;
    if (!isVariableSpeedKJGroup(group))
        UpdateLoadPercent();
    EditTE->setText(te);
    EditTC->setText(tc);
}

void TfrmPerformance::UpdateLoadPercent()
{
    const int m = DMAllData().tbModel.FieldByName(QStringLiteral("ModelSerial")).AsInteger();
    // A speed entry that is not a number has no load to show.
    const auto entry = StrToFloat(EditRPM->text());
    if (!entry)
        return;
    const double x = *entry;
    double load;
    if (m <= 140)
        load = x >= 70 ? 100 : 2.32 * x + 7.849 - 0.0144 * x * x;
    else if (m == 221)
        load = 1.969 * x + 5.5 - 0.0102 * x * x;
    else
        load = 3.317 * x + 5.464 - 0.05588 * x * x + 0.0005023 * x * x * x - 1.808e-06 * x * x * x * x;
    if (load > 100)
        load = 100;
    // A speed far beyond the curve (an entry such as 1e308) gives no load
    // either: the load entry is not overwritten with "-INF".
    if (!std::isfinite(load))
        return;
    EditRPM2->setText(FormatFloat(QStringLiteral("0"), load));
}

double TfrmPerformance::RoundF(int digits, double x)
{
    const double p = std::pow(10.0, digits);
    return x > 0 ? std::trunc(x * p + 0.5) / p : std::trunc(x * p - 0.5) / p;
}

// ---- Entry modes -----------------------------------------------------------------------------

void TfrmPerformance::ComboTGasChange(QObject*)
{
    RatingState& s = ratingState();
    const int item = ComboTGas->currentIndex();
    const QString entryText = EditSuctionSH->text();
    const bool toTemperature = item == 1 && s.SuperheatMode;
    const bool toSuperheat = item != 1 && !s.SuperheatMode;
    if ((toTemperature || toSuperheat) && !entryText.isEmpty()) {
        const auto entry = StrToFloat(entryText);
        const auto te = StrToFloat(EditTE->text());
        if (!entry || !te) {
            // The entry keeps its meaning: the list goes back to it.
            showMessage(notAFloatMessage(!entry ? entryText : EditTE->text()), MsgKind::Warning);
            setComboIndex(ComboTGas, s.SuperheatMode ? 0 : 1);
            disableResultButtons();
            return;
        }
        EditSuctionSH->setText(FloatToStr(toTemperature ? *entry + *te : *entry - *te));
        s.SuperheatMode = toSuperheat;
    }
    disableResultButtons();
}

void TfrmPerformance::ComboTLiquidChange(QObject* sender)
{
    RatingState& s = ratingState();
    const AppState& app = appState();
    const bool imp = isImperial();
    // The list that changed (the liquid list or the second economizer list).
    auto* list = qobject_cast<QComboBox*>(sender);
    if (!list)
        list = ComboTLiquid;
    const int item = list->currentIndex();
    const int previousItem = s.SubcoolingMode ? 0 : 1;

    const auto te = StrToFloat(EditTE->text());
    const auto tc = StrToFloat(EditTC->text());
    if (!te || !tc) {
        showMessage(notAFloatMessage(!te ? EditTE->text() : EditTC->text()), MsgKind::Warning);
        setComboIndex(list, previousItem);
        disableResultButtons();
        return;
    }
    s.WorkTE = toCelsius(*te);
    s.WorkTC = toCelsius(*tc);
    CalcSaturationByT(s.WorkTE);
    s.EvapPressure = propertyResults().SatByT.ABSPRESS2;
    CalcSaturationByT(s.WorkTC);
    s.CondPressure = propertyResults().SatByT.ABSPRESS2;
    auto bubbleAtCondensing = [&s] {
        CalcSaturationByT(s.WorkTC);
        s.CondPressure = propertyResults().SatByT.ABSPRESS2;
        CalcSaturationByP(s.CondPressure);
        s.CondBubbleTemp = propertyResults().SatByP.STC;
    };

    const bool economiser = chkIsEconomiser->isChecked();
    if (economiser) {
        s.EcoPressure = s.EvapPressure * std::pow(s.ModelV_Ratio, s.RefK_Value) +
                        (s.CondPressure - s.EvapPressure) * s.ActiveP_Const;
        CalcSaturationByP(s.EcoPressure);
        const TSatByPResult& sat = propertyResults().SatByP;
        s.SatEcoTemp = sat.STC;
        s.EcoH1 = sat.H1;
        s.EcoH2 = sat.H2;
        s.EcoS2 = sat.S2;
        s.AutoLiquidTemp = std::min(s.SatEcoTemp + 10, s.WorkTC - 0.1);
        s.Subcooling = s.CondBubbleTemp - s.AutoLiquidTemp;
    }

    const QString entryText = EditLiquidTemp->text();
    const bool isAuto = entryText == QLatin1String("Auto");
    const auto entry = StrToFloat(entryText);
    if (!isAuto && !entryText.isEmpty() && !entry && (item == 0) != s.SubcoolingMode) {
        showMessage(notAFloatMessage(entryText), MsgKind::Warning);
        setComboIndex(list, previousItem);
        disableResultButtons();
        return;
    }

    if (item == 0) {
        if (!isAuto) {
            if (!s.SubcoolingMode && entry) {
                bubbleAtCondensing();
                const double bubble = imp ? CelsiusToFahrenheit(s.CondBubbleTemp) : s.CondBubbleTemp;
                EditLiquidTemp->setText(FormatFloat(QStringLiteral("0.0"), bubble - *entry));
            }
        } else if (economiser) {
            const double d = s.WorkTC - s.AutoLiquidTemp;
            EditLiquidTemp->setText(FormatFloat(QStringLiteral("0.0"), imp ? KelvinToFahrenheitDifference(d) : d));
        } else if (isKJGroup(app.Serial_Type)) {
            EditLiquidTemp->setText(
                FloatToStr(imp ? KelvinToFahrenheitDifference(app.CT_SubCooling) : app.CT_SubCooling));
        } else {
            EditLiquidTemp->setText(imp ? QStringLiteral("9") : QStringLiteral("5"));
        }
        s.SubcoolingMode = true;
    } else {
        if (isAuto) {
            if (economiser)
                EditLiquidTemp->setText(
                    FormatFloat(QStringLiteral("0.0"), imp ? CelsiusToFahrenheit(s.AutoLiquidTemp) : s.AutoLiquidTemp));
            else
                EditLiquidTemp->setText(FloatToStr(*tc - (imp ? 9 : 5)));
        } else if (s.SubcoolingMode && entry) {
            bubbleAtCondensing();
            const double bubble = imp ? CelsiusToFahrenheit(s.CondBubbleTemp) : s.CondBubbleTemp;
            EditLiquidTemp->setText(FormatFloat(QStringLiteral("0.0"), bubble - *entry));
        }
        s.SubcoolingMode = false;
    }
    disableResultButtons();
}

void TfrmPerformance::ComboEcoModeChange(QObject*)
{
    if (ComboEcoMode->currentIndex() == 0) {
        EditSuctionSH2_KJM->setText(QStringLiteral("Auto"));
        setReadOnlyLook(EditSuctionSH2_KJM, true);
    } else if (ComboEcoMode->currentIndex() == 1) {
        const QString five = isImperial() ? FloatToStr(9) : QStringLiteral("5");
        EditSuctionSH2_KJM->setText(five);
        EditLiquidTemp->setText(five);
        setReadOnlyLook(EditSuctionSH2_KJM, false);
    }
}

// ---- Economizer -------------------------------------------------------------------------------

void TfrmPerformance::chkIsEconomiserClick(QObject* sender)
{
    const AppState& app = appState();
    RatingState& s = ratingState();
    TDMAllData& dm = DMAllData();
    const int group = app.Serial_Type;
    const int serial = app.SerialNo;
    const bool imp = isImperial();

    if (serial == 93 || serial == 94 || serial == 96 || serial == 97 || serial == 131)
        UpdatePerformanceRanges();
    if (serial == 131 || serial == 132)
        PlotApplication(sender);

    const QString sc = dm.tbRef_Kind.FieldByName(QStringLiteral("SC")).AsString();
    QString limitField;
    setComboIndex(ComboTLiquid, 0);
    if (chkIsEconomiser->isChecked()) {
        if (group == 10) {
            // The rating conditions of these screws' stored figures: the
            // refrigerant's rating subcooling and a 10 K superheat, so the
            // gas list shows a superheat as the liquid list a subcooling.
            EditLiquidTemp->setText(sc);
            setComboIndex(ComboTGas, 0);
            s.SuperheatMode = true;
            EditSuctionSH->setText(QStringLiteral("10"));
            EditUsefulSH->setText(QStringLiteral("10"));
        } else {
            EditLiquidTemp->setText(QStringLiteral("Auto"));
        }
        if (serial == 9)
            setReadOnlyLook(EditLiquidTemp, true);
        limitField = QStringLiteral("Part_Limit_Eco");
    } else {
        if (isKJGroup(group))
            EditLiquidTemp->setText(
                FloatToStr(imp ? KelvinToFahrenheitDifference(app.CT_SubCooling) : app.CT_SubCooling));
        else if (group == 8 || group == 10 || group == 12 || group == 13 || group == 14 || serial == 9)
            EditLiquidTemp->setText(sc);
        else
            EditLiquidTemp->setText(imp ? QStringLiteral("9") : QStringLiteral("5"));
        if (serial == 9)
            setReadOnlyLook(EditLiquidTemp, false);
        limitField = QStringLiteral("Part_Limit");
    }
    s.SubcoolingMode = true;

    const int limit = dm.tbModel.FieldByName(limitField).AsInteger();
    UpDownPartLoad->setMin(limit);
    if (const auto load = StrToFloat(EditPartLoad->text()); load && *load < UpDownPartLoad->Position()) {
        UpDownPartLoad->setPosition(UpDownPartLoad->Position());
        EditPartLoad->setText(IntToStr(UpDownPartLoad->Position()));
    }
    // The lower part-load limit of the check (the up-down's minimum, as the
    // model change sets it).
    s.PartLoadPosition = UpDownPartLoad->Min() / 100.0;

    // A tick by the user rates again at once; a tick set while the form
    // lays itself out or changes refrigerant or model does not (its results
    // are withdrawn at the end of that change anyway).
    if (m_chainDepth == 0) {
        const bool rated = !(isKJGroup(group) || isStoredPolyGroup(group) || group == 14);
        if (rated)
            bnCalculateClick(sender);
        if (!resultLabelCaption(1).isEmpty() && group == 10)
            bnCalculateClick(sender);
    }
    if (!isKJGroup(group)) {
        bnPrint->setEnabled(true);
        bnExport->setEnabled(true);
    }
}

// ---- Minimum checks --------------------------------------------------------------------------

namespace {

const QString TooLowSubcooling =
    QStringLiteral("Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F");
const QString TooLowSubcoolingTR = QStringLiteral("實際使用過冷溫度過低!\r\n最小過冷溫度 : 0.1 deg.C / 0.1 deg.F");
const QString TooLowSuperheatTR = QStringLiteral("實際使用過熱溫度過低!\r\n最小過熱溫度 : 0.1 deg.C / 0.1 deg.F");
const QString TooLowUseful = QStringLiteral("Useful superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F");

}  // namespace

// Why an entry left by the user is refused: an entry that is not a number
// with the conversion message, else with `english` or `traditional`
// (refusalTextBySuffix: the refusal is said in every language, so that the
// user whose focus is sent back knows the reason).
static QString entryRefusedText(const QString& text, bool isNumber, const QString& english, const QString& traditional)
{
    return isNumber ? refusalTextBySuffix(english, traditional) : notAFloatMessage(text);
}

// The refusal of an entry below 0.1 ("Auto" is not checked); an entry that
// is not a number is refused as well, with its own message. None when the
// entry is accepted.
static std::optional<QString> belowMinimum(const QLineEdit* edit, const QString& english, const QString& traditional)
{
    const QString text = edit->text();
    if (text == QLatin1String("Auto"))
        return std::nullopt;
    const auto value = StrToFloat(text);
    if (value && *value >= 0.1)
        return std::nullopt;
    return entryRefusedText(text, value.has_value(), english, traditional);
}

QLineEdit* TfrmPerformance::checkedEntry(QLineEdit* left) const
{
    // Leaving the hidden EditSuctionSH2 checks the condenser subcooling
    // entry.
    if (left == EditSuctionSH2)
        return EditUsefulSH2;
    if (left == EditLiquidTemp || left == EditSuctionSH || left == EditUsefulSH || left == EditUsefulSH2 ||
        left == EditSuctionSH2_KJM)
        return left;
    return nullptr;
}

std::optional<QString> TfrmPerformance::entryRefusal(const QLineEdit* edit) const
{
    if (edit == EditLiquidTemp)
        return belowMinimum(EditLiquidTemp, TooLowSubcooling, TooLowSubcoolingTR);
    if (edit == EditSuctionSH) {
        const QString tooLow =
            QStringLiteral("Suction gas superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F");
        if (ratingState().SuperheatMode)
            return belowMinimum(EditSuctionSH, tooLow, TooLowSuperheatTR);
        // A suction gas temperature: the superheat it stands for over the
        // SST. (An SST that is not a number is said by Calculate.)
        double superheat = 0;
        const QString text = EditSuctionSH->text();
        if (!TypedSuctionSuperheat(text, EditTE->text(), false, superheat))
            return StrToFloat(text) ? std::nullopt : std::optional(notAFloatMessage(text));
        return superheat >= 0.1 ? std::nullopt : std::optional(refusalTextBySuffix(tooLow, TooLowSuperheatTR));
    }
    if (edit == EditUsefulSH)
        return belowMinimum(EditUsefulSH, TooLowUseful, TooLowSuperheatTR);
    if (edit == EditUsefulSH2)
        return belowMinimum(EditUsefulSH2, TooLowUseful, TooLowSuperheatTR);
    if (edit == EditSuctionSH2_KJM) {
        // The economizer outlet subcooling must exceed the condenser outlet
        // one.
        const QString text = EditSuctionSH2_KJM->text();
        if (text == QLatin1String("Auto"))
            return std::nullopt;
        const auto outlet = StrToFloat(text);
        const auto condenser = StrToFloat(EditUsefulSH2->text());
        if (outlet && condenser && *outlet > *condenser)
            return std::nullopt;
        return entryRefusedText(text, outlet.has_value(), TooLowSubcooling, TooLowSubcoolingTR);
    }
    return std::nullopt;
}

bool TfrmPerformance::acceptEntry(QLineEdit* edit)
{
    const auto refusal = entryRefusal(edit);
    if (!refusal)
        return true;
    showMessage(*refusal, MsgKind::Warning);
    m_refusals->focusBack(edit);
    return false;
}

bool TfrmPerformance::EditLiquidTempExit(QObject*)
{
    return acceptEntry(EditLiquidTemp);
}

bool TfrmPerformance::EditSuctionSHExit(QObject*)
{
    return acceptEntry(EditSuctionSH);
}

bool TfrmPerformance::EditUsefulSHExit(QObject*)
{
    return acceptEntry(EditUsefulSH);
}

bool TfrmPerformance::EditUsefulSH2Exit(QObject*)
{
    // Also leaving the hidden EditSuctionSH2: the condenser subcooling entry
    // is the one checked.
    return acceptEntry(EditUsefulSH2);
}

bool TfrmPerformance::EditSuctionSH2_KJMExit(QObject*)
{
    return acceptEntry(EditSuctionSH2_KJM);
}
