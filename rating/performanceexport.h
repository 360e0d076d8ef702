#pragma once
// "Output" on the rating form: the rating as the form shows it, written into
// a copy of the workbook template AppDir + "sourcePerformance" + LangSuffix
// + ".xls" (an .xlsx workbook under that name) through the spreadsheet link.
//
// The export follows the order every export of the program keeps: ask for
// the target, collect the unit texts, close an open workbook of the target's
// name without saving, copy the template over the target, open the copy,
// write the cells (cached, written sorted by row and column), save.
#include <QString>

class TfrmPerformance;

// `target` given: no dialog (tests, batch use). False when nothing was
// written: the dialog cancelled, the template missing, the copy failing or
// the link refusing (the reason is shown).
bool ExportPerformance(TfrmPerformance& form, const QString& target = QString());

// Template of the current language.
QString performanceTemplatePath();
