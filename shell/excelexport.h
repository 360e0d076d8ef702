#pragma once

// Shared steps of the workbook exports: a copy of the language's template
// becomes the target workbook, is filled through the link, then saved.
//
//   if (!templateExportAvailable(templatePath, "the rating")) return false;
//   TAdvExcel excel;
//   try {
//       if (!beginTemplateExport(excel, templatePath, target, ...)) return false;
//       ... PutArrayAt ...
//       finishTemplateExport(excel);
//   } catch (const ExcelError& e) { showExcelExportError(e); return false; }

#include <QString>

class TAdvExcel;
class ExcelError;

// True when the template exists; otherwise tells the user "The export template
// <file> is missing from the program directory, so <what> cannot be exported.
// Please contact Corvane." and returns false. `what` is e.g. "the rating".
bool templateExportAvailable(const QString& templatePath, const QString& what);

// Refuses a template that cannot be read as a workbook (damaged, or no
// workbook at all) with "The export template <file> in the program directory
// is damaged and cannot be read (<why>), so nothing was exported. Please
// contact Corvane." before anything else, so the target stays as it was.
// Otherwise connects the link, closes a workbook of the target's full path already open
// in it (without saving), copies the template over the target and opens the
// copy with updates held (BeginUpdate). When the copy fails, shows "The export
// template cannot be copied to <target>" + copyFailedTail, disconnects and
// returns false. `settleMs` (> 0) waits after the copy and after the opening.
// Link failures propagate as ExcelError.
bool beginTemplateExport(TAdvExcel& excel, const QString& templatePath, const QString& target,
                         const QString& copyFailedTail = QStringLiteral("."), int settleMs = 0);

// Ends the updates, selects A1, saves the workbook, restores the link's
// window and disconnects.
void finishTemplateExport(TAdvExcel& excel);

// The error box of a failed export: the link's message, then its detail.
void showExcelExportError(const ExcelError& e);
