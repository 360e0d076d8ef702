#pragma once
// The workbook imports of the data-maintenance window:
//  - LoadPerformanceData: the rating points (table Data) of one series group
//    from its workbook ("Data_CST.xls", "Data_VFD.xls", ...);
//  - LoadPolySets: the stored polynomial sets (table DataNEW) of the KJ
//    heat-pump series (331) from "Data_KJHP.xls";
//  - LoadPowerFactors: the power-factor curves of the models (Model fields
//    PF_X0 .. PF_X9), fitted from the points of "PF-" + series name + ".xls".
//
// Each import asks first (a warning with Yes, No and Cancel: anything but
// Yes ends it), checks its workbook in the program directory, shows
// the window's message panel while it runs and reads the workbook through the
// spreadsheet link, cell by cell as text.
//
// Every import reads and checks the whole of its input before it changes
// anything, and then writes in one database transaction: a workbook that
// cannot be read, a cell that does not fit its field, a fit that cannot be
// made, or a failing write leaves the tables exactly as they were, and one
// message in the user's language (textOfLanguage) names the workbook, sheet
// and cell (or model) at fault and says that nothing was imported.
//
// The functions take the program directory and the link, so they run with or
// without the window: `window` may be nullptr (no panel, no progress).
// Messages go through showMessage (tests capture them with MessageCapture).
// The tables are those of DMAllData(), which must be open.
#include <QString>
#include <QStringList>

class DataInputImportPort;
class TAdvExcel;

// How an import ended.
enum class ImportOutcome {
    NotConfirmed,  // the user did not answer Yes
    NotAvailable,  // the power-factor import outside series group 0
    FileMissing,   // the workbook is not in the program directory
    Failed,        // a message told why; the tables are unchanged
    Done,          // the new data are stored
};

// Workbook of a series group's rating points: "Data_CST.xls" (0),
// "Data_VFD.xls" (1), "Data_JZ.xls" (2), "Data_KJ.xls" (3, 34, 35),
// "Data_5AV.xls" (4), "Data_5AVI.xls" (5), "Data_WY.xls" (8), "Data_ZF.xls"
// (9), "Data_KJHP.xls" (33); "" for any other group.
QString ratingPointWorkbookName(int seriesGroup);
// The polynomial-set workbook, "Data_KJHP.xls".
QString polySetWorkbookName();
// Series whose polynomial sets that workbook replaces.
constexpr int kPolySetSerialNo = 331;
// "PF-" + series name + ".xls".
QString powerFactorWorkbookName(const QString& serialName);

// Rows of a rating-point workbook: row 1 is a header; from row 2 one point
// per row in columns 1..6: REFRI, TE, TC, RPM, CAPACITY, POWER. The first row
// whose column-1 cell is empty ends the data (a cell of blanks does not, and
// is refused as an empty REFRI). Every cell is needed, and a number outside
// its field's physical range (physicalFieldRange) is refused. A workbook
// without rows is refused: it would remove the group's points.
// The group's old rows are replaced by the new ones; other groups' rows stay.
ImportOutcome LoadPerformanceData(const QString& appDir, int seriesGroup, TAdvExcel& excel,
                                  DataInputImportPort* window = nullptr);

// Rows of the polynomial-set workbook: from row 2, columns 1..19 = Ref_No,
// ModelNo, Performance, RPMIGV, C0 .. C14; the first empty column-1 cell
// ends the data. Each Ref_No must be a refrigerant of series 331 (rows of
// another series would never be replaced by a later import); RPMIGV must lie
// in its physical range; a workbook without rows is refused. The series'
// old rows are replaced by the new ones.
ImportOutcome LoadPolySets(const QString& appDir, TAdvExcel& excel, DataInputImportPort* window = nullptr);

// Only while the current series group (appState().Serial_Type) is 0; any
// other group changes nothing and says so.
// Walks every series, its refrigerants (those whose name contains "507"
// are skipped) and their models in table order. A series' workbook holds one
// sheet per refrigerant, named as the refrigerant; each sheet from row 2:
// model name, x, y, optional degree (a whole number 0..9; default 6;
// anything else is refused). The rows of one model
// follow each other and the models come in the table's order; a model
// without rows keeps its coefficients. Each model with points gets the
// least-squares polynomial y = c0 + c1 x + ... + cd x^d in PF_X0 .. PF_Xd and
// 0 in the fields above d. Missing workbooks are listed in one message at
// the end (the other series are imported); rows a sheet holds beyond the
// models they could be matched to are reported in a second message.
ImportOutcome LoadPowerFactors(const QString& appDir, TAdvExcel& excel, DataInputImportPort* window = nullptr);

// Registers the three imports with the data-maintenance window
// (setDataInputImports): each runs on the window's AdvExcel1 in
// appState().AppDir. Called once at start-up.
void installDataImports();

// The texts the imports show.
namespace ImportText {
// Confirmations.
QString confirmPerformance();
QString confirmPowerFactor();
// "在" + appDir + "的目錄下找不到" + fileName + "這個檔案，" CR CR "請確認此檔案確實存在後再執行一次載入！"
QString missingFile(const QString& appDir, const QString& fileName);
// "在" + appDir + "的目錄下找不到" + missing + "這些檔案，" CR CR "請確認這些檔案確實存在後再執行一次載入！"
// (missing: " PF-<name>.xls ;" per file).
QString missingFiles(const QString& appDir, const QString& missing);
// First line of the message panel during each import.
QString panelPerformance();
QString panelPowerFactor();
// Ends every message of a failed import (in the user's language).
QString unchanged();
}  // namespace ImportText
