#pragma once
// The rating report ("Print" on the rating form) and the texts it shares with
// the workbook export.
//
// The report holds no figures of its own: every text is copied from the
// rating form at the moment of the print (captions, input texts, result
// label texts and unit captions), so it shows what the form shows, in the
// form's language and units. A result label that is hidden or empty prints
// " - - - -".
//
// The report form is a page model (shell/reportpage.h) with the labels
// named as the report's components: imgLogo, qlblVersion, lbl_reporttitle,
// lbl_input_title, lbl_output_title, QRShape1, the input rows (caption
// labels lbl_refri .. lbl_Rotation2, values lbl_Input_1 .. lbl_Input_11) and
// the output rows (caption labels lbl_output_cooling .. lbl_output_DG,
// values lbl_Output_1 .. lbl_Output_26, value n showing result label
// Edit_n).
#include "shell/reportpage.h"

#include <QString>

class TfrmPerformance;

// The report form: created once (on first use) and kept for the run; each
// print overwrites its texts.
class TfrmRptPerformance {
public:
    // Loads the logo and lays out the page; the efficiency rows get their
    // width only when the setting EffShow is 1 (read here only, so a change
    // reaches the report at the next start).
    void FormCreate();

    QString Caption = QStringLiteral("Compressor performance report");
    ReportPage QuickRep1;
};
TfrmRptPerformance& frmRptPerformance();
// Forgets the report form, so the next use creates it anew (tests).
void resetRptPerformance();

// Fills the report form from `form` (the steps of the print before the
// preview): the version line, input rows, output rows and titles. Also
// writes InputValueTexts and the unit arrays of performanceState().
void FillPerformanceReport(TfrmPerformance& form);

// "Print": fills the report and opens its print preview.
void PrintPerformanceReport(TfrmPerformance& form);

// The speed rows (inputs 10 and 11) by series group. `listed` is false for a
// group without speed rows of its own.
struct PerformanceSpeedRows {
    bool listed = false;
    QString caption10, value10, unit10;
    QString caption11, value11, unit11;
};
// Captions as the report writes them (`forExport` false) or as the export
// writes them into its caption cells.
PerformanceSpeedRows performanceSpeedRows(const TfrmPerformance& form, bool forExport);

// Text of a result cell or report value: " " + text + "  " + unit, or
// " - - - -" when result label i is hidden or empty.
QString performanceResultText(const TfrmPerformance& form, int i);

// Caption (QLabel), entry (QLineEdit) or choice (QComboBox) text of the
// rating form's component `name` ("" when the form has none).
QString performanceText(const TfrmPerformance& form, const QString& name);
