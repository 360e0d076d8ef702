#pragma once
// The performance table's outputs: the texts shared by the print and the
// workbook exports (version line, speed lines) and the two exports.
//
// Both exports copy a template workbook of the program directory to the
// file the user names and fill the copy with the table window's grids as
// they stand (texts as shown):
//   - three-row table: AppDir + "sourceTable" + LangSuffix + ".xls";
//   - full-range table: AppDir + "sourceTable1_eng_emp.xls" (all languages).
// A missing template is reported by name and nothing is written.
#include "rating/performancecontrols.h"

#include <QString>
#include <QStringList>

class TfrmTable;

// The version line: "<Version caption> <Version>     <Date caption> <BuildDate>".
QString TableVersionLine();

// The rating form's (hidden) caption `caption`; `fallback` when the form or
// its caption is missing or empty.
QString TableRatingCaption(RatingCaption caption, const char* fallback);

// The speed lines by series group; `listed` false where the group writes
// none. The second line may be empty. The fixed-speed groups (0, 1, 8, 9)
// name what the table was built at, the part load (or, for the series with
// a frequency, the frequency) of the table window's input grid:
// "<caption> : <value>"; without one, the caption "Speed" of the rating form.
struct TableSpeedLines {
    bool listed = false;
    QString first, second;
};
TableSpeedLines TableSpeedLinesFor(const TfrmTable& form, int serialType);

// Exports the table window's grids. `target` empty: the save dialog asks
// for it (cancelled: false, nothing written). False when nothing was
// written; the reason has been shown.
bool ExportPerformanceTable(TfrmTable* form, bool fullRange, const QString& target = QString());

// The template path each export uses.
QString TableExportTemplate(bool fullRange);
