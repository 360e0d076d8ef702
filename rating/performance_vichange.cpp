// The rating form's side of the Vi change: the "Vi Selection" button, the
// recalculation for the Vi chosen in ComboSelectionVi within "Calculate",
// and the return of the form after the Vi window.
#include "rating/performance.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/checks/formatresults.h"
#include "engine/checks/limitchecks.h"
#include "rating/changevi.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>

void TfrmPerformance::bnViSelectionClick()
{
    OpenViChange(this);
}

void TfrmPerformance::showKeepingState()
{
    const QScopedValueRollback correcting(appState().ViCorrectionActive, true);
    if (isHidden())
        show();
    FormActivate();
}

void TfrmPerformance::VI_change_calc()
{
    RatingState& s = ratingState();
    const bool silent = s.SilentMode == 1;
    auto refuse = [silent](const QString& text, MsgKind kind = MsgKind::Error) {
        if (!silent)
            showMessage(text, kind);
    };
    const QString chosenText = ComboSelectionVi->currentText();
    const QString recommendedText = resultLabelCaption(20);
    const auto selected = StrToFloat(ViTextWithPoint(chosenText));
    const auto recommended = StrToFloat(recommendedText);
    if (!selected || !recommended) {
        refuse(QStringLiteral("The Vi \"") + (selected ? recommendedText : chosenText) +
               QStringLiteral("\" is not a number: the results are for the recommended Vi."));
        return;
    }
    changeViState().SelectedVi = *selected;
    performanceState().RecommendedVi = *recommended;
    if (RunStatus st = ApplyViCorrection(*recommended, *selected); !st)
        return refuse(st.message, st.kind);

    if (RunStatus st = RunViCorrectedCalculation(); !st) {
        // The corrected figures are not in the labels: what they show is the
        // recommended Vi's rating only if nothing was overwritten.
        refuse(st.message, st.kind);
        return;
    }
    if (RunStatus st = CheckApplicationLimits(); !st)
        return ShowCheckFailure(st);
    if (RunStatus st = FormatPerformanceResults(); !st)
        return refuse(st.message, st.kind);
    setResultLabelCaption(20, ViTextWithPoint(chosenText));
    // The recommended Vi stays in view beside the one applied.
    edtVi_Ini->setText(recommendedText);
    bnViSelection->setEnabled(false);
    s.ViSelectionUsed = 1;
    bnPrint->setEnabled(true);
    bnExport->setEnabled(true);
}
