#pragma once
// The Vi change: how power input and cooling capacity of a screw compressor
// change when it has another built-in volume ratio (Vi) than the one the
// rating recommends (result label Edit_20 of the rating form).
//
// Two entries share one correction:
//   - the window TfrmChangeVi ("Vi Selection"), opened by the rating form's
//     bnViSelection: the user picks a Vi, sees the corrected figures and may
//     carry them into the rating form with "Update";
//   - TfrmPerformance::VI_change_calc, run by "Calculate" for the series
//     3 to 7 and 16 when the form's Vi choice ComboSelectionVi names a Vi
//     other than "Auto" and the recommended one.
//
// The correction (ApplyViCorrection) computes ViCorrectedPower and
// ViCorrectedCapacity from the last plain calculation; the series
// calculations then take them in place of their own polynomial values while
// appState().ViCorrectionActive is set (RunViCorrectedCalculation).
#include "engine/base/ratingstate.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmPerformance;

// Globals of the Vi change (the recommended Vi is performanceState()'s).
struct ChangeViState {
    double SelectedVi = 0;
};
ChangeViState& changeViState();
void resetChangeViState();

// ---- The correction -----------------------------------------------------------

struct ViCorrectionInput {
    double condPressure = 0;  // kgf/cm² abs
    double evapPressure = 0;
    double k = 0;  // isentropic exponent of the refrigerant
    double recommendedVi = 0;
    double selectedVi = 0;
    double basePower = 0;     // kW (ViBasePower)
    double polyCapacity = 0;  // W (PolyCapacity after the plain run)
    double viPower = 1;       // settings Vi_Power, SuperComp, LessComp
    double superComp = 1;
    double lessComp = 1;
};
struct ViCorrectionOutput {
    double baseCapacity = 0;       // ViBaseCapacity = 0.001 x PolyCapacity
    double correctedPower = 0;     // ViCorrectedPower
    double correctedCapacity = 0;  // ViCorrectedCapacity
};

// With pi = condPressure / evapPressure, e = (k - 1) / k, the built-in
// pressure ratios pi_r = recommendedVi^k and pi_s = selectedVi^k and the work
// function w(x) = (x/pi)^e [k/(k-1) (1 - (1/x)^e) - (1 - (1/pi)^e)(1 - pi/x) e]:
//   correctedPower    = basePower (1 + viPower |w(pi_s) - w(pi_r)| / w(pi_r))
//   correctedCapacity = baseCapacity (1 - c |pi_s - pi_r| / pi_r)
// where c = superComp for a selected Vi above the recommended one, else
// lessComp. A point where the formula has no value (zero pressure, k <= 1,
// Vi <= 0, zero work) gives nothing and a text saying why.
std::optional<ViCorrectionOutput> ViCorrectionOf(const ViCorrectionInput& in, QString* why = nullptr);

// The correction on the rating state of the last plain calculation and the
// settings: writes ViBaseCapacity, ViCorrectedPower, ViCorrectedCapacity.
RunStatus ApplyViCorrection(double recommendedVi, double selectedVi);

// Series groups the Vi change recalculates (0, 1, 8, 9, 2, 4, 5).
bool ViRecalculatesGroup(int serialType);
// Plain run with fitting (the Vi window's base run): Read, fit (per speed
// for groups 4 and 5), calculate.
RunStatus RunViBaseCalculation();
// Read and calculate with ViCorrectionActive set around the calculation.
RunStatus RunViCorrectedCalculation();

// A Vi text with a decimal comma ("3,5") written with a point ("3.5");
// other texts unchanged.
QString ViTextWithPoint(const QString& text);

// The Vis offered in the window's list for the current series; entries
// equal to the recommended Vi's text are left out where the list says so.
QStringList ViValueList(int serialType, int serialNo, int refTableNo, const QString& recommendedText);

// ---- The window ----------------------------------------------------------------

class TfrmChangeVi : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangeVi(TfrmPerformance* performance, QWidget* parent = nullptr);

    void FormActivate();
    void ComboSelectionVi_CChange();
    void bnUpdateClick();
    void bnCancelClick();

    // Chooses the entry of that text in ComboSelectionVi_C (none when the
    // list lacks it), firing nothing (as the batch runs set it).
    void setSelectedViText(const QString& text);

    QWidget* component(const QString& name) const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* addLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& r);
    QLineEdit* addEdit(QWidget* parent, const QString& name, const QRect& r);
    // The rating form's result label i ("" without the form).
    QString ratingResult(int i) const;
    // The rating form shown again in its state (layout, entries, results).
    void backToRatingForm();

    QPointer<TfrmPerformance> m_performance;
    QLabel* lblRecommandVi = nullptr;
    QComboBox* ComboSelectionVi_C = nullptr;
    QLabel* lbl_vi_alert = nullptr;
    QLineEdit* edt_RVi_Power = nullptr;
    QLineEdit* edt_RVi_Capacity = nullptr;
    QLineEdit* edt_SVi_Power = nullptr;
    QLineEdit* edt_SVi_Capacity = nullptr;
    QLabel* lbl_RVi_Capa = nullptr;
    QLabel* lbl_SVi_Capa = nullptr;
    QPushButton* bnUpdate = nullptr;
    QPushButton* bnCancel = nullptr;
    bool m_updated = false;
    // A Vi was worked out (the rating form's results were replaced).
    bool m_computed = false;
};

// The last Vi window opened (nullptr when none exists).
TfrmChangeVi* frmChangeVi();
// Opens a new Vi window in the rating form's place and waits until it is
// updated, cancelled or closed (the rating form's bnViSelectionClick).
void OpenViChange(TfrmPerformance* performance);
