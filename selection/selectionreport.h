#pragma once
// The selection's outputs: the one-page report (print preview and PDF), the
// workbook export and the series' technical manual.
//
// Both the report and the export read what the window shows at that
// moment: the texts of the inputs, the captions of the result labels and
// the unit captions (so they carry the display units and the translated
// captions). The report is a page model: named items (labels, the logo, a
// line) placed in report pixels (1/96 inch) from the top-left corner of the
// printable area of an A4 page with 10 mm margins, rendered with QPainter
// into the print preview and into PDF files.
#include "shell/reportpage.h"

#include <QString>

class QWidget;
class TfrmSelection;

// The report of what `form` shows now.
ReportPage BuildSelectionReport(const TfrmSelection& form);

// The print preview of the selection report (modal; prints on request).
void PreviewSelectionReport(TfrmSelection* form);

// The workbook export: asks for the target file, copies the template
// AppDir + "sourceSelection" + LangSuffix + ".xls" to it and fills the copy.
// `target` given: no dialog (tests). False when nothing was written (the
// dialog cancelled, the template missing, the link refusing); the reason is
// shown.
bool ExportSelection(TfrmSelection* form, const QString& target = QString());
// The export's template: AppDir + "sourceSelection" + LangSuffix + ".xls".
QString SelectionExportTemplate();

// The series' technical manual: AppDir + "Tdata\" + short name + "\" +
// short name + "-Technical Manual" (+ LangSuffix for the KJ series) + ".pdf",
// opened through the main window.
QString SelectionTechnicalManualPath();
void OpenSelectionTechnicalManual();
