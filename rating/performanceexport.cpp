/*
 * Fills a copy of the rating report's spreadsheet template with the form's current entries, units,
 * captions and results. ExportPerformance finds the language's template, takes or asks for a
 * target, has the form collect its captions, then opens the template through WorkbookExport and
 * writes one cell per put call. Input texts are stored first in performanceState's InputValueTexts
 * and then written; results come from one of three row maps chosen by group. Any ExcelError ends
 * the export with its message and a false result.
 */
#include "rating/performanceexport.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "rating/performance.h"
#include "rating/performancereport.h"
#include "shell/excelexport.h"
#include "shell/programfiles.h"
#include "shell/workbook/excel.h"

#include <QFileInfo>

namespace {

// Result numbers of rows 23..35, columns 4 and 6 (0: the cell is not
// written), by result map.
struct ResultMap {
    // Index k stands for row 23 + k and holds the result number passed to performanceResultText:
    // in kGeneralMap, col4[0] = 1 puts result 1 in row 23, column 4, and col6[12] = 19 puts result
    // 19 in row 35, column 6.
    int col4[13];
    int col6[13];
};
constexpr ResultMap kGeneralMap{{1, 3, 26, 4, 5, 6, 8, 9, 20, 2, 22, 24, 25},
                                {10, 11, 12, 13, 14, 15, 16, 17, 18, 7, 21, 23, 19}};
// For group 2, row 33 takes result 21 in column 4 and result 19 in column 6, and rows 34 and 35 of
// column 6 are not written.
constexpr ResultMap kGroup2Map{{1, 3, 26, 4, 5, 6, 8, 9, 20, 2, 21, 24, 25},
                               {10, 11, 12, 13, 14, 15, 16, 17, 18, 7, 19, 0, 0}};
// For the KJ groups, index 10 is 0 in both columns, so row 33 gets no result, and column 6 is not
// written from row 33 down.
constexpr ResultMap kKJMap{{1, 3, 26, 4, 5, 6, 8, 9, 22, 23, 0, 24, 25},
                           {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}};

}  // namespace

QString performanceTemplatePath()
{
    const AppState& app = appState();
    // There is one template per language: LangSuffix goes between the base name and the .xls
    // extension.
    return programFile(app.AppDir + QStringLiteral("sourcePerformance") + app.LangSuffix + QStringLiteral(".xls"));
}

bool ExportPerformance(TfrmPerformance& form, const QString& givenTarget)
{
    const AppState& app = appState();
    PerformanceFormState& st = performanceState();
    auto t = [&form](const char* name) { return performanceText(form, QString::fromLatin1(name)); };

    // Without the template there is nothing to fill: stop before the target
    // is touched, so no other workbook is opened or saved in its place.
    const QString templatePath = performanceTemplatePath();
    const QString target =
        chooseExportTarget(&form, templatePath,
                           textOfLanguage(QStringLiteral("the rating"), QStringLiteral("性能計算結果"),
                                          QStringLiteral("性能计算结果"), QStringLiteral("результаты расчёта")),
                           givenTarget);
    if (target.isEmpty())
        return false;

    // Runs only once a target is chosen, so a cancelled choice returns before the captions are
    // collected.
    form.CollectPerformanceCaptions();

    TAdvExcel excel;
    WorkbookExport file(excel, templatePath, target);
    try {
        // A false begin ends the export before any cell is written; the text passed in is the hint
        // offered about the likely cause.
        if (!file.begin(textOfLanguage(QStringLiteral(" Is the file open in another program, or the folder read-only?"),
                                       QStringLiteral("檔案是否已在其他程式中開啟，或資料夾為唯讀？"),
                                       QStringLiteral("文件是否已在其他程序中打开，或文件夹为只读？"),
                                       QStringLiteral(" Не открыт ли файл в другой программе, не защищена ли папка от "
                                                      "записи?"))))
            return false;
        auto put = [&excel](int row, int col, const QString& text) {
            // Each call passes a one-text array written downward from (row, col), so it fills
            // exactly one cell.
            excel.PutArrayAt(static_cast<quint16>(row), static_cast<quint16>(col), {text}, dirDown);
        };
        put(2, 4,
            t("lbl_version") + QLatin1Char(' ') + app.Version + QStringLiteral("     ") + t("lbl_date") +
                QLatin1Char(' ') + app.BuildDate);
        put(14, 3, t("ComboTLiquid") + QStringLiteral(" :"));
        put(15, 3, t("ComboTGas") + QStringLiteral(" :"));

        const char* inputNames[10] = {nullptr,  "ComboRefrigerant", "ComboCompType", "ComboPower",   "EditTE",
                                      "EditTC", "EditLiquidTemp",   "EditSuctionSH", "EditUsefulSH", "EditDischTemp"};
        // Slot 0 is unused; entries 1 to 9 name the controls whose texts become input values 1 to
        // 9.
        for (int i = 1; i <= 9; ++i)
            st.InputValueTexts[i] = t(inputNames[i]);

        const int group = app.Serial_Type;
        const PerformanceSpeedRows speed = performanceSpeedRows(form, true);
        // A group without speed rows writes no speed captions and no speed
        // values (none left from an earlier print).
        st.InputValueTexts[10] = speed.value10;
        st.InputValueTexts[11] = speed.value11;
        if (speed.listed) {
            put(18, 4, speed.caption10);
            put(19, 4, speed.caption11);
        }
        for (int i = 1; i <= 11; ++i)
            put(8 + i, 5, st.InputValueTexts[i] + QStringLiteral("  ") + st.InputUnitTexts[i]);

        // Results: the general map (the report's layout) for every group but
        // 2 and the KJ groups.
        const bool kj = isKJGroup(group);
        const ResultMap& map = group == 2 ? kGroup2Map : kj ? kKJMap : kGeneralMap;
        // A zero entry is skipped, so that cell keeps whatever the template holds.
        for (int k = 0; k < 13; ++k)
            if (map.col4[k])
                put(23 + k, 4, performanceResultText(form, map.col4[k]));
        for (int k = 0; k < 13; ++k)
            if (map.col6[k])
                put(23 + k, 6, performanceResultText(form, map.col6[k]));

        // Captions of the lower rows.
        const QString c = QStringLiteral(" :");
        if (group == 2) {
            put(31, 2, t("lbl_Vi") + c);
            put(32, 2, t("lbl_Pm_Flow") + c);
            put(33, 2, t("lblPm_Capa") + c);
            put(32, 5, t("lbl_Additonal_power_input") + c);
            put(33, 5, t("lbl_DT") + c);
            put(34, 5, QString());
            put(35, 5, QString());
        } else if (kj) {
            put(33, 2, QString());
            put(33, 5, QString());
            put(34, 5, QString());
            put(35, 5, QString());
            put(31, 2, t("lbl_Ps_Flow") + c);
            put(32, 2, t("lbl_Motor_Load") + c);
            put(32, 5, t("lbl_DG_cooling"));
        } else {
            put(31, 2, t("lbl_Vi") + c);
            put(32, 2, t("lbl_Pm_Flow") + c);
            put(33, 2, t("lbl_Ps_Flow") + c);
            put(32, 5, t("lbl_Additonal_power_input") + c);
            put(33, 5, t("lblPm_Capa") + c);
            put(34, 5, t("lbl_Motor_Load") + c);
            put(35, 5, t("lbl_DT") + c);
        }
        // These writes come after the result loops, so when EffShow is not 1 the empty texts
        // overwrite results 24 and 25 already put in rows 34 and 35, column 4.
        if (app.EffShow == 1) {
            put(34, 2, t("lbl_Isentropicefficiency") + c);
            put(35, 2, t("lbl_Volumetricefficiency") + c);
        } else {
            put(34, 4, QString());
            put(35, 4, QString());
        }

        file.finish();
    } catch (const ExcelError& e) {
        showExcelExportError(e);
        return false;
    }
    // Reached only when finish returns without throwing.
    reportExportWritten(target);
    return true;
}
