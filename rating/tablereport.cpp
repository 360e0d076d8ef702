/*
 * Builds the texts that the performance-table print and the workbook exports share, and writes the
 * workbook export. Captions come from the rating form when it exists and has them, and from
 * built-in fallbacks otherwise. The speed lines depend on the series group and, for the
 * fixed-speed groups, on row 7 of the table window's input grid. ExportPerformanceTable picks the
 * template, gets a target, then copies the input, title, table and coefficient grids cell by cell
 * to fixed sheet positions, with one layout for the full-range table and another for the three-row
 * table.
 */
#include "rating/tablereport.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "rating/clrgrid.h"
#include "rating/performance.h"
#include "rating/table.h"
#include "shell/excelexport.h"
#include "shell/programfiles.h"
#include "shell/workbook/excel.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

QString ratingRpmText()
{
    TfrmPerformance* f = frmPerformance();
    return f ? f->entryText(RatingEdit::RPM) : QString();
}

}  // namespace

// A blank caption counts as missing, so a form whose caption is empty still gives the fallback.
QString TableRatingCaption(RatingCaption caption, const char* fallback)
{
    TfrmPerformance* f = frmPerformance();
    const QString text = f ? f->captionText(caption) : QString();
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

QString TableVersionLine()
{
    const AppState& app = appState();
    return TableRatingCaption(RatingCaption::Version, "Version") + QLatin1Char(' ') + app.Version +
           QStringLiteral("     ") + TableRatingCaption(RatingCaption::Date, "Date") + QLatin1Char(' ') + app.BuildDate;
}

TableSpeedLines TableSpeedLinesFor(const TfrmTable& form, int serialType)
{
    TableSpeedLines out;
    // The caption carries the space before what follows it, as the language
    // files' captions do.
    const QString base = TableRatingCaption(RatingCaption::Base, "Base ");
    const QString rpm = ratingRpmText();
    switch (serialType) {
    case 0:
    case 1:
    case 8:
    case 9: {
        // A bare "Speed" tells nothing for a fixed-speed compressor: the line
        // names the part load (or frequency) the table holds.
        const TColorStringGrid* input = form.component<TColorStringGrid>(QStringLiteral("grdInput"));
        // input is dereferenced below only when this caption is non-empty, which needs the grid.
        // For example, caption "Part load" and value "75" give "Part load : 75".
        const QString caption = input ? input->Cells(0, 7) : QString();
        out = {true,
               caption.isEmpty() ? TableRatingCaption(RatingCaption::Speed, "Speed")
                                 : caption + QStringLiteral(" : ") + input->Cells(1, 7),
               QString()};
        break;
    }
    // This group writes two lines: the speed caption, then the base speed. For example, entry
    // "2950" with the default caption gives "Base 2950 rpm".
    case 2: out = {true, TableRatingCaption(RatingCaption::Speed, "Speed"), base + rpm + QStringLiteral(" rpm")}; break;
    case 4:
    case 5: out = {true, base + rpm + QStringLiteral(" Hz"), QString()}; break;
    case 3:
    case 34:
    case 35:
        // With the default captions, entry "100" gives "Base IGV opening 100%".
        out = {true,
               base + TableRatingCaption(RatingCaption::KJ1, "IGV opening") + QLatin1Char(' ') + rpm + QLatin1Char('%'),
               QString()};
        break;
    // Other groups keep listed false, so no speed line is written.
    default: break;
    }
    return out;
}

QString TableExportTemplate(bool fullRange)
{
    const AppState& app = appState();
    // The full-range template has one name for all languages; the three-row template takes the
    // language suffix.
    return programFile(app.AppDir + (fullRange
                                         ? QStringLiteral("sourceTable1_eng_emp.xls")
                                         : QStringLiteral("sourceTable") + app.LangSuffix + QStringLiteral(".xls")));
}

bool ExportPerformanceTable(TfrmTable* form, bool fullRange, const QString& givenTarget)
{
    if (!form)
        return false;
    const AppState& app = appState();
    // The template first: without it there is nothing to fill, and the user
    // is not asked for a file name in vain.
    const QString templatePath = TableExportTemplate(fullRange);
    const QString target =
        chooseExportTarget(form, templatePath,
                           textOfLanguage(QStringLiteral("the performance table"), QStringLiteral("性能表"),
                                          QStringLiteral("性能表"), QStringLiteral("таблицу производительности")),
                           givenTarget);
    if (target.isEmpty())
        return false;

    TColorStringGrid* input = form->component<TColorStringGrid>(QStringLiteral("grdInput"));
    TColorStringGrid* title = form->component<TColorStringGrid>(QStringLiteral("grdTitle"));
    TColorStringGrid* table = form->component<TColorStringGrid>(QStringLiteral("grdTable"));
    TColorStringGrid* coeffs = form->component<TColorStringGrid>(QStringLiteral("grdCoefficients"));
    if (!input || !title || !table || !coeffs)
        return false;

    TAdvExcel excel;
    WorkbookExport file(excel, templatePath, target);
    try {
        if (!file.begin())
            return false;
        // Writes one text into one cell as a one-element array at (row, col); the indices are
        // narrowed to 16 bits.
        auto put = [&excel](int row, int col, const QString& text) {
            excel.PutArrayAt(static_cast<quint16>(row), static_cast<quint16>(col), {text}, dirDown);
        };
        put(2, fullRange ? 5 : 15, TableVersionLine());
        const int group = app.Serial_Type;
        TableSpeedLines speed = TableSpeedLinesFor(*form, group);
        // The full-range export names the speed for groups 0, 1 and 8 only
        // of the fixed-speed groups.
        if (fullRange && group == 9)
            speed.listed = false;
        if (speed.listed) {
            put(15, 6, speed.first);
            if (!speed.second.isEmpty())
                put(16, 6, speed.second);
        }
        // Input captions (rows 0..6 of grid column 0) go to sheet rows 8..14 of column 6 with " :"
        // appended; their values go to column 15 (full range) or 25.
        for (int r = 0; r <= 6; ++r)
            put(r + 8, 6, input->Cells(0, r) + QStringLiteral(" :"));
        for (int r = 0; r <= 6; ++r)
            put(r + 8, fullRange ? 15 : 25, input->Cells(1, r));
        if (fullRange) {
            // Full-range layout: 13 titles on row 20 and 100 table rows on rows 21..120, from
            // column 3; the 11 x 5 coefficients fill rows 124..128.
            for (int c = 0; c <= 12; ++c) {
                put(20, c + 3, title->Cells(c, 0));
                for (int r = 0; r <= 99; ++r)
                    put(r + 21, c + 3, table->Cells(c, r));
            }
            for (int c = 0; c <= 10; ++c)
                for (int r = 0; r <= 4; ++r)
                    put(r + 124, c + 3, coeffs->Cells(c, r));
            put(20, 2, QString());
        } else {
            // Three-row layout: each grid column c takes a five-column block, with its title at
            // 5c+2 and its values at 5c+3 on rows 21..50. For example, c = 2 uses columns 12 and
            // 13. Coefficients step four columns apart on rows 54..58.
            for (int c = 0; c <= 8; ++c) {
                put(20, 5 * c + 2, title->Cells(c, 0));
                for (int r = 0; r <= 29; ++r)
                    put(r + 21, 5 * c + 3, table->Cells(c, r));
            }
            for (int c = 0; c <= 10; ++c)
                for (int r = 0; r <= 4; ++r)
                    put(r + 54, 4 * c + 3, coeffs->Cells(c, r));
        }
        // finish runs only after every cell was written. An ExcelError from any write or from
        // finish is shown and returns false, without the written notice.
        file.finish();
    } catch (const ExcelError& e) {
        showExcelExportError(e);
        return false;
    }
    reportExportWritten(target);
    return true;
}
