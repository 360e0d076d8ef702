/*
 * The Vi change, from formula to window. ViCorrectionOf works out the corrected power and capacity
 * from the pressures, the isentropic exponent and the two Vis. ApplyViCorrection feeds it from the
 * rating state of the last plain run and writes the results back. RunViBaseCalculation and
 * RunViCorrectedCalculation drive the series calculations, the second with
 * appState().ViCorrectionActive set. TfrmChangeVi calls these in order on each chosen Vi (full
 * rating, base run, correction, corrected run); Update carries the result into the rating form,
 * while a close without Update runs the plain rating again. OpenViChange hides the rating form and
 * shows the window modally.
 */
#include "rating/changevi.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/units.h"
#include "engine/calculation/calcgroup2.h"
#include "engine/calculation/calcperformance.h"
#include "engine/checks/formatresults.h"
#include "engine/data/datamodule.h"
#include "engine/fitting/ratingfits.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "rating/performance.h"
#include "shell/modalwindow.h"
#include "shell/translation.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <cmath>

namespace {

// Holds SelectedVi between the window and its callers; resetChangeViState puts it back to its
// defaults.
ChangeViState g_state;
// A QPointer, so it turns null by itself when the window is destroyed and frmChangeVi then gives
// nullptr; the constructor sets it.
QPointer<TfrmChangeVi> g_form;

// Sets ViCorrectionActive for a scope.
struct CorrectionScope {
    CorrectionScope() { appState().ViCorrectionActive = true; }
    ~CorrectionScope() { appState().ViCorrectionActive = false; }
    CorrectionScope(const CorrectionScope&) = delete;
    CorrectionScope& operator=(const CorrectionScope&) = delete;
};

}  // namespace

ChangeViState& changeViState()
{
    return g_state;
}

void resetChangeViState()
{
    g_state = ChangeViState{};
}

TfrmChangeVi* frmChangeVi()
{
    return g_form.data();
}

// ---- The correction ---------------------------------------------------------------

std::optional<ViCorrectionOutput> ViCorrectionOf(const ViCorrectionInput& in, QString* why)
{
    // Writes the reason only when the caller passed a place for it, so each check below is a
    // single return.
    auto fail = [why](const QString& text) -> std::optional<ViCorrectionOutput> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    // Written as !(x > 0) so that a NaN pressure, for which every comparison is false, is refused
    // too.
    if (!(in.condPressure > 0) || !(in.evapPressure > 0))
        return fail(QStringLiteral("the operating pressures of the point are not known"));
    // k above 1 keeps e = (k - 1) / k positive and k / (k - 1) finite.
    if (!(in.k > 1))
        return fail(QStringLiteral("the refrigerant's isentropic exponent (") + FloatToStr(in.k) +
                    QStringLiteral(") is not above 1"));
    if (!(in.recommendedVi > 0) || !(in.selectedVi > 0))
        return fail(QStringLiteral("a Vi of 0 or below has no built-in pressure ratio"));

    // Example: condensing 20 and evaporating 4 give pi = 5; k = 1.25 gives e = 0.2; a recommended
    // Vi of 3.0 gives piR = 3^1.25 ≈ 3.948.
    const double pi = in.condPressure / in.evapPressure;
    const double k = in.k;
    const double e = (k - 1) / k;
    const double piR = std::pow(in.recommendedVi, k);
    const double piS = std::pow(in.selectedVi, k);
    auto w = [&](double x) {
        return std::pow(x / pi, e) *
               (k / (k - 1) * (1 - std::pow(1 / x, e)) - (1 - std::pow(1 / pi, e)) * (1 - pi / x) * e);
    };
    const double wR = w(piR);
    const double wS = w(piS);
    // wR is the divisor of the power correction, so zero or a non-finite value stops here.
    if (!std::isfinite(wR) || !std::isfinite(wS) || wR == 0)
        return fail(QStringLiteral("the compression work at the recommended Vi is zero"));

    ViCorrectionOutput out;
    // PolyCapacity is in W, the corrected figures are in kW.
    out.baseCapacity = 0.001 * in.polyCapacity;
    // Because of fabs the power only rises, whether the selected Vi is above or below: a work 10 %
    // off wR with viPower 1 gives 1.1 times basePower.
    out.correctedPower = in.basePower * (1 + in.viPower * std::fabs(wS - wR) / wR);
    // Equal Vis make |piS - piR| zero, so which factor is chosen then does not matter.
    const double c = in.selectedVi > in.recommendedVi ? in.superComp : in.lessComp;
    // Example with piR ≈ 3.948 and a selected Vi of 3.5: piS ≈ 4.787, the gap is about 0.213 of
    // piR, and with c = 1 the capacity falls to about 0.787 of the base.
    out.correctedCapacity = out.baseCapacity * (1 - c * std::fabs(piS - piR) / piR);
    if (!std::isfinite(out.correctedPower) || !std::isfinite(out.correctedCapacity))
        return fail(QStringLiteral("the corrected figures are not numbers"));
    // The capacity correction is linear in the built-in pressure ratios: far
    // from the recommended Vi it would reach zero or below.
    if (out.baseCapacity > 0 && !(out.correctedCapacity > 0))
        return fail(QStringLiteral("it lies too far from the recommended Vi ") + FloatToStr(in.recommendedVi) +
                    QStringLiteral(" (the corrected capacity would be ") +
                    FormatFloat(QStringLiteral("0.0"), out.correctedCapacity) + QStringLiteral(" kW)"));
    return out;
}

// Relies on the pressures, k, ViBasePower and PolyCapacity that the last plain run left in the
// rating state, so the base run comes first, as ComboSelectionVi_CChange does it.
RunStatus ApplyViCorrection(double recommendedVi, double selectedVi)
{
    RatingState& rs = ratingState();
    const AppState& app = appState();
    ViCorrectionInput in;
    in.condPressure = rs.CondPressure;
    in.evapPressure = rs.EvapPressure;
    in.k = rs.RefK_Value;
    in.recommendedVi = recommendedVi;
    in.selectedVi = selectedVi;
    in.basePower = rs.ViBasePower;
    in.polyCapacity = rs.PolyCapacity;
    in.viPower = app.Vi_Power;
    in.superComp = app.SuperComp;
    in.lessComp = app.LessComp;
    QString why;
    const auto out = ViCorrectionOf(in, &why);
    if (!out)
        return RunStatus::failure(QStringLiteral("The figures for Vi ") + FloatToStr(selectedVi) +
                                  QStringLiteral(" cannot be worked out: ") + why + QLatin1Char('.'));
    // Written only on success; a failure leaves the previous corrected figures in the rating
    // state.
    rs.ViBaseCapacity = out->baseCapacity;
    rs.ViCorrectedPower = out->correctedPower;
    rs.ViCorrectedCapacity = out->correctedCapacity;
    return RunStatus::success();
}

// Takes Serial_Type values; for any other group both run functions return success without
// calculating anything.
bool ViRecalculatesGroup(int serialType)
{
    switch (serialType) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 8:
    case 9: return true;
    default: return false;
    }
}

namespace {

// Group 2 has its own calculation; every other group uses CalcPerformance.
RunStatus calculateForGroup(int group)
{
    return group == 2 ? CalcPerformanceGroup2() : CalcPerformance();
}

}  // namespace

// Read, then fit, then calculate; the first failing status is returned and the later steps are
// skipped.
RunStatus RunViBaseCalculation()
{
    const int group = appState().Serial_Type;
    if (!ViRecalculatesGroup(group))
        return RunStatus::success();
    if (RunStatus st = ReadPerformanceInputs(); !st)
        return st;
    if (RunStatus st = isFrequencyScrewGroup(group) ? FitPolynomialsPerSpeed() : FitPolynomialsFixedSpeed(); !st)
        return st;
    return calculateForGroup(group);
}

// Unlike the base run nothing is fitted here; only the inputs are read again before the
// calculation.
RunStatus RunViCorrectedCalculation()
{
    const int group = appState().Serial_Type;
    if (!ViRecalculatesGroup(group))
        return RunStatus::success();
    if (RunStatus st = ReadPerformanceInputs(); !st)
        return st;
    RunStatus st;
    {
        CorrectionScope scope;
        st = calculateForGroup(group);
    }
    // The calculation may leave the model table on another row (its
    // displacement lookup filters and unfilters it); the next rating's fit
    // reads the model's multipliers from the current row, so it goes back to
    // the model of the rating form, as the limit check would put it.
    if (const RatingFormPort* form = ratingForm())
        DMAllData().tbModel.Locate(QStringLiteral("ModelName"), form->ComboCompTypeText());
    return st;
}

// The comma is taken to be the second character: "3,5" becomes "3.5"; a text without a comma, or
// shorter than three characters, comes back unchanged.
QString ViTextWithPoint(const QString& text)
{
    if (text.contains(QLatin1Char(',')) && text.size() >= 3)
        return text.left(1) + QLatin1Char('.') + text.mid(2, 1);
    return text;
}

// serialType is tested first (5, 9, 2), then serialNo. Example: serialType 0, serialNo 1,
// refTableNo 3 and a recommended "3.0" give "2.6", "3.5", "4.8".
QStringList ViValueList(int serialType, int serialNo, int refTableNo, const QString& recommendedText)
{
    QStringList items;
    bool skipRecommended = true;
    if (serialType == 5) {
        items = {"1.6", "2.0", "2.4", "3.0", "3.5"};
    } else if (serialType == 9) {
        items = {"2.2", "2.6", "3.0", "3.5", "4.4"};
    } else if (serialType == 2) {
        items = {"2.6", "3.0", "3.5", "4.4", "5.1"};
    } else if (serialNo == 3) {
        items = {"2.2", "2.6", "3.0", "3.5", "4.8"};
        skipRecommended = false;
    } else if (serialNo != 8 && serialNo != 9) {
        items = {"2.2", "2.6", "3.0", "3.5", "4.8"};
        if (refTableNo == 3)
            items.removeFirst();
    } else {
        items = {"2.2", "3.0", "3.5"};
        skipRecommended = false;
    }
    // removeAll compares exact texts, so a recommended "3,0" would not remove "3.0".
    if (skipRecommended)
        items.removeAll(recommendedText);
    return items;
}

// ---- The window ----------------------------------------------------------------------

TfrmChangeVi::TfrmChangeVi(TfrmPerformance* performance, QWidget* parent) : QDialog(parent), m_performance(performance)
{
    // Widgets are placed at fixed positions; the result edits are read-only, and Update stays
    // disabled until a Vi has been worked out.
    setObjectName(QStringLiteral("frmChangeVi"));
    setWindowTitle(QStringLiteral("Vi Selection"));
    // Closing frees the window; bnUpdateClick turns this off so that done() only hides it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 330);

    addLabel(this, "lbl_Rvi", "Recommended Vi", QRect(20, 16, 150, 22));
    lblRecommandVi = addLabel(this, "lblRecommandVi", QString(), QRect(180, 16, 80, 22));
    addLabel(this, "lbl_SVi", "Selected Vi", QRect(20, 46, 150, 22));
    ComboSelectionVi_C = new QComboBox(this);
    ComboSelectionVi_C->setObjectName(QStringLiteral("ComboSelectionVi_C"));
    ComboSelectionVi_C->setGeometry(180, 44, 80, 24);
    lbl_vi_alert = addLabel(this, "lbl_vi_alert",
                            "The selected Vi differs from the recommended one: the figures below are for "
                            "reference only.",
                            QRect(20, 74, 380, 36));
    lbl_vi_alert->setWordWrap(true);
    lbl_vi_alert->setStyleSheet(QStringLiteral("color: red"));
    lbl_vi_alert->hide();

    auto* gb_RVi = new QGroupBox(QStringLiteral(" Recommended Vi"), this);
    gb_RVi->setObjectName(QStringLiteral("gb_RVi"));
    gb_RVi->setGeometry(12, 112, 396, 80);
    addLabel(gb_RVi, "lbl_Powerinput", "Power input", QRect(10, 20, 150, 22));
    edt_RVi_Power = addEdit(gb_RVi, "edt_RVi_Power", QRect(170, 18, 110, 24));
    addLabel(gb_RVi, "lbl_Capa_1", "kW", QRect(290, 20, 80, 22));
    addLabel(gb_RVi, "lbl_coolingC", "Cooling capacity", QRect(10, 48, 150, 22));
    edt_RVi_Capacity = addEdit(gb_RVi, "edt_RVi_Capacity", QRect(170, 46, 110, 24));
    lbl_RVi_Capa = addLabel(gb_RVi, "lbl_RVi_Capa", "kW", QRect(290, 48, 80, 22));

    auto* gb_SVi = new QGroupBox(QStringLiteral(" Selected Vi ( Outputs only for reference )  "), this);
    gb_SVi->setObjectName(QStringLiteral("gb_SVi"));
    gb_SVi->setGeometry(12, 198, 396, 80);
    addLabel(gb_SVi, "lbl_SPowerInput", "Power input", QRect(10, 20, 150, 22));
    edt_SVi_Power = addEdit(gb_SVi, "edt_SVi_Power", QRect(170, 18, 110, 24));
    addLabel(gb_SVi, "Label3", "kW", QRect(290, 20, 80, 22));
    addLabel(gb_SVi, "lbl_ScoolingC", "Cooling capacity", QRect(10, 48, 150, 22));
    edt_SVi_Capacity = addEdit(gb_SVi, "edt_SVi_Capacity", QRect(170, 46, 110, 24));
    lbl_SVi_Capa = addLabel(gb_SVi, "lbl_SVi_Capa", "kW", QRect(290, 48, 80, 22));

    bnUpdate = new QPushButton(QStringLiteral("Update"), this);
    bnUpdate->setObjectName(QStringLiteral("bnUpdate"));
    bnUpdate->setGeometry(110, 288, 90, 30);
    bnUpdate->setEnabled(false);
    bnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bnCancel->setObjectName(QStringLiteral("bnCancel"));
    bnCancel->setGeometry(220, 288, 90, 30);

    // activated fires on the user's choice only, not on the index changes made in code, so
    // refilling the list and setSelectedViText start no calculation.
    connect(ComboSelectionVi_C, &QComboBox::activated, this, [this] { ComboSelectionVi_CChange(); });
    connect(bnUpdate, &QPushButton::clicked, this, [this] { bnUpdateClick(); });
    connect(bnCancel, &QPushButton::clicked, this, [this] { bnCancelClick(); });

    g_form = this;
}

QLabel* TfrmChangeVi::addLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& r)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
}

QLineEdit* TfrmChangeVi::addEdit(QWidget* parent, const QString& name, const QRect& r)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(r);
    e->setReadOnly(true);
    return e;
}

// Looks a widget up by object name, the window's own name included; nullptr when no child has that
// name.
QWidget* TfrmChangeVi::component(const QString& name) const
{
    if (objectName() == name)
        return const_cast<TfrmChangeVi*>(this);
    return findChild<QWidget*>(name);
}

QString TfrmChangeVi::ratingResult(int i) const
{
    // The QPointer is null once the rating form has been destroyed, so every caption reads ""
    // then.
    return m_performance ? m_performance->resultLabelCaption(i) : QString();
}

void TfrmChangeVi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Show events from the window system (a restore) are skipped, so the list is refilled only
    // when the program shows the window.
    if (!e->spontaneous())
        FormActivate();
}

void TfrmChangeVi::FormActivate()
{
    TranslateActiveForm(appState().Language, this);
    const AppState& app = appState();
    // Result label 20 holds the recommended Vi, 4 the power input and 1 the cooling capacity.
    const QString recommended = ratingResult(20);
    {
        const QSignalBlocker block(ComboSelectionVi_C);
        ComboSelectionVi_C->clear();
        ComboSelectionVi_C->addItems(
            ViValueList(app.Serial_Type, app.SerialNo, propertyResults().RefTableNo, recommended));
        // Index -1 leaves nothing chosen, so the first calculation waits for the user's pick and
        // currentText stays empty until then.
        ComboSelectionVi_C->setCurrentIndex(-1);
    }
    lblRecommandVi->setText(recommended);
    edt_RVi_Power->setText(ratingResult(4));
    edt_RVi_Capacity->setText(ratingResult(1));
    const QString capacityUnit = m_performance ? m_performance->captionText(RatingCaption::CapacityUnit) : QString();
    lbl_RVi_Capa->setText(capacityUnit);
    lbl_SVi_Capa->setText(capacityUnit);
    // A recommended Vi that is no number (no rating yet) is refused when a
    // Vi is chosen; the window shows what it has.
    if (const auto vi = StrToFloat(recommended))
        performanceState().RecommendedVi = *vi;
}

void TfrmChangeVi::setSelectedViText(const QString& text)
{
    const QSignalBlocker block(ComboSelectionVi_C);
    // findText gives -1 for a missing text, which clears the choice.
    ComboSelectionVi_C->setCurrentIndex(ComboSelectionVi_C->findText(text));
}

void TfrmChangeVi::ComboSelectionVi_CChange()
{
    const QString chosen = ComboSelectionVi_C->currentText();
    if (chosen.isEmpty())
        return;
    if (lblRecommandVi->text() != chosen)
        lbl_vi_alert->show();
    if (!m_performance) {
        showMessage(QStringLiteral("The rating form is closed: no Vi change can be worked out."), MsgKind::Error);
        return;
    }
    const AppState& app = appState();
    if (!ViRecalculatesGroup(app.Serial_Type)) {
        showMessage(QStringLiteral("The Vi change works out no figures for this series."), MsgKind::Information);
        return;
    }
    const auto recommended = StrToFloat(lblRecommandVi->text());
    if (!recommended) {
        showMessage(QStringLiteral("The recommended Vi (") + quotedText(lblRecommandVi->text(), QLatin1Char('"')) +
                        QStringLiteral(") is not a number: calculate the point first."),
                    MsgKind::Error);
        return;
    }
    // The decimal comma is turned into a point before parsing.
    const auto selected = StrToFloat(ViTextWithPoint(chosen));
    if (!selected) {
        showMessage(quotedText(chosen, QLatin1Char('"')) + QStringLiteral(" is not a valid Vi."), MsgKind::Error);
        return;
    }
    // Cleared and disabled before the runs, so a failing run leaves neither old figures nor an
    // enabled Update.
    edt_SVi_Power->clear();
    edt_SVi_Capacity->clear();
    bnUpdate->setEnabled(false);
    // Set before the runs because bnCalculateClick already replaces the rating form's results; a
    // later close then runs the plain rating again even when a step below fails.
    m_computed = true;

    // A full rating of the current entries, then the plain run that leaves
    // the recommended Vi's power and capacity.
    m_performance->bnCalculateClick(nullptr);
    // In silent mode a failure ends the work without a message.
    const bool silent = ratingState().SilentMode == 1;
    auto stop = [silent](const RunStatus& st) {
        if (!silent)
            showMessage(st.message, st.kind);
    };
    if (RunStatus st = RunViBaseCalculation(); !st)
        return stop(st);
    // Both Vis are stored only after the base run has succeeded.
    performanceState().RecommendedVi = *recommended;
    changeViState().SelectedVi = *selected;
    if (RunStatus st = ApplyViCorrection(*recommended, *selected); !st)
        return stop(st);
    if (RunStatus st = RunViCorrectedCalculation(); !st)
        return stop(st);

    const RatingState& rs = ratingState();
    edt_SVi_Power->setText(FormatFloat(QStringLiteral("0.0"), rs.PowerInput));
    // CoolingCapacity is in W: 52300 gives 52.3 kW, or that figure times kKWToKBtu in imperial
    // units.
    const double capacity = rs.CoolingCapacity / 1000.0 * (isImperial() ? kKWToKBtu : 1.0);
    edt_SVi_Capacity->setText(FormatFloat(QStringLiteral("0.0"), capacity));
    bnUpdate->setEnabled(true);
    m_computed = true;
}

void TfrmChangeVi::backToRatingForm()
{
    if (m_performance)
        m_performance->showKeepingState();
}

void TfrmChangeVi::bnUpdateClick()
{
    // Guards a call made while the button is disabled or after the rating form is gone.
    if (!bnUpdate->isEnabled() || !m_performance)
        return;
    m_updated = true;
    // Hidden, not freed: a later "Vi Selection" opens a new window.
    setAttribute(Qt::WA_DeleteOnClose, false);
    done(QDialog::Accepted);
    // The rating form is back in view before its results are formatted; a formatting failure
    // leaves its Vi captions and buttons unchanged.
    backToRatingForm();

    TfrmPerformance* p = m_performance;
    if (RunStatus st = FormatPerformanceResults(); !st) {
        if (ratingState().SilentMode != 1)
            showMessage(st.message, st.kind);
        return;
    }
    const QString recommended = lblRecommandVi->text();
    // The rating form's own Vi choice wins; when it is empty or "Auto", the Vi picked in this
    // window is shown.
    QString vi = ViTextWithPoint(p->listText(RatingList::SelectionVi));
    if (vi.isEmpty() || vi == QLatin1String("Auto"))
        vi = ComboSelectionVi_C->currentText();
    p->setResultLabelCaption(20, vi);
    // The recommended Vi stays in view beside the one applied.
    p->setEntryText(RatingEdit::Vi_Ini, recommended);
    // After an Update the Vi change cannot be opened again from the form, and printing and export
    // are allowed.
    p->setButtonEnabled(RatingButton::ViSelection, false);
    ratingState().ViSelectionUsed = 1;
    p->setButtonEnabled(RatingButton::Print, true);
    p->setButtonEnabled(RatingButton::Export, true);
}

void TfrmChangeVi::bnCancelClick()
{
    close();
}

void TfrmChangeVi::closeEvent(QCloseEvent* e)
{
    QDialog::closeEvent(e);
    e->accept();
    // After an Update nothing is undone: the corrected results stay in the rating form.
    if (m_updated)
        return;
    backToRatingForm();
    // The rating state holds the selected Vi's run, and the model change of
    // the runs withdrew the rating form's results: the plain rating again.
    if (m_computed && m_performance) {
        m_performance->bnCalculateClick(nullptr);
    }
}

// ---- Opening ------------------------------------------------------------------------------

void OpenViChange(TfrmPerformance* performance)
{
    // Without a rating form nothing opens and ViSelectionUsed is left alone.
    if (!performance)
        return;
    ratingState().ViSelectionUsed = 1;
    // The window an earlier "Update" left hidden goes now.
    if (g_form && g_form->isHidden())
        delete g_form.data();
    auto* vi = new TfrmChangeVi(performance);
    // The window goes when the rating form is destroyed, so it never outlives the form it points
    // to.
    QObject::connect(performance, &QObject::destroyed, vi, &QObject::deleteLater);
    performance->hide();
    showModal(vi);
    // Closed by other means than its buttons (the window destroyed): the
    // rating form comes back all the same.
    if (performance->isHidden())
        performance->showKeepingState();
}
