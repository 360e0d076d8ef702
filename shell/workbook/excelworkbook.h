#pragma once
// A workbook held in memory: what the spreadsheet link reads and fills.
//
// Two file formats are understood, told apart by the file's content (not its
// name):
//  - .xls (Excel 97-2003, BIFF8), read by the reader program in a child
//    process (shell/workbook/xlsprocess.h); such a workbook can be
//    read and changed in memory but not saved. Its active sheet is the one
//    that was active when it was saved (the first when that cannot be told).
//  - .xlsx (Office Open XML). Every part of the package is kept as it was;
//    saving rewrites only the cells that were written, inside the sheet XML,
//    so the template's styles, column widths, merged cells, pictures and
//    untouched cells stay exactly as they were. A written cell keeps its
//    style; a new cell takes its row's or column's style. A number written
//    with a format (ExcelCell::format) into a cell whose style shows numbers
//    as General gets a copy of that style with the format, added at the end
//    of the style sheet's lists.
// A workbook made in memory (ExcelWorkbook(names)) saves as a minimal .xlsx.
//
// Rows and columns count from 1.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <optional>

// The content of one cell.
struct ExcelCell {
    enum class Kind { Empty, Number, Text, Formula, Boolean, Error };
    Kind kind = Kind::Empty;
    double number = 0.0;  // Number; Boolean as 0 or 1
    QString text;         // Text; Formula without its leading '='; Error as "#N/A" etc.
    // Number: the number format to show it in ("0.00", "0.000000E+00": codes
    // that FormatFloat and the workbook's number formats read alike); empty:
    // the format the cell already has. When saved, a cell whose format shows
    // numbers as General takes this one; a cell the template gives a number
    // format of its own keeps that. Cells read from a file have none.
    QString format;

    static ExcelCell empty() { return {}; }
    static ExcelCell ofNumber(double v, const QString& numberFormat = {})
    {
        return {Kind::Number, v, {}, numberFormat};
    }
    static ExcelCell ofText(const QString& t) { return {Kind::Text, 0.0, t, {}}; }
    static ExcelCell ofFormula(const QString& f) { return {Kind::Formula, 0.0, f, {}}; }
    static ExcelCell ofBoolean(bool b) { return {Kind::Boolean, b ? 1.0 : 0.0, {}, {}}; }
    static ExcelCell ofError(const QString& e) { return {Kind::Error, 0.0, e, {}}; }

    bool isEmpty() const { return kind == Kind::Empty; }
    // The cell as a spreadsheet shows it: numbers in their format, or without
    // one (General) in their shortest form with up to 15 significant digits
    // (FloatToStr, so StrToFloat reads them back), booleans TRUE/FALSE,
    // formulas without a computed value as "", empty cells as "".
    QString displayText() const;
    bool operator==(const ExcelCell& o) const;
};

// Highest row and column a worksheet can hold.
constexpr int ExcelMaxRow = 1048576;
constexpr int ExcelMaxCol = 16384;
// Longest text a cell can hold.
constexpr int ExcelMaxTextLength = 32767;

// "A1"-style name of a cell ("B3" for row 3, column 2).
QString excelCellName(int row, int col);
// Parses an "A1"-style name; nothing when it is not one.
std::optional<QPair<int, int>> parseExcelCellName(const QString& name);

class ExcelWorkbook {
public:
    enum class Format { New, Xls, Xlsx };

    // A new workbook with these sheets (one "Sheet1" when the list is empty).
    explicit ExcelWorkbook(const QStringList& sheetNames = {});
    ExcelWorkbook(const ExcelWorkbook&);
    ExcelWorkbook& operator=(const ExcelWorkbook&);
    ~ExcelWorkbook();

    // Reads a workbook file (.xls or .xlsx, by content). On failure returns
    // nothing and tells why in *error.
    static std::optional<ExcelWorkbook> load(const QString& path, QString* error = nullptr);
    // Reads an .xlsx package from memory.
    static std::optional<ExcelWorkbook> fromXlsxBytes(const QByteArray& bytes, QString* error = nullptr);

    Format format() const;
    // The file the workbook was read from or last saved to (may be empty).
    QString path() const;
    void setPath(const QString& path);

    int sheetCount() const;
    QStringList sheetNames() const;
    QString sheetName(int sheet) const;
    // Index of the sheet of this name: exact match first, then ignoring case;
    // -1 when there is none.
    int findSheet(const QString& name) const;
    // The sheet shown when the workbook opens (0-based).
    int activeSheet() const;
    void setActiveSheet(int sheet);

    ExcelCell cell(int sheet, int row, int col) const;
    QString cellText(int sheet, int row, int col) const { return cell(sheet, row, col).displayText(); }
    // Changes a cell; the last write to a cell wins. Rows and columns out of
    // range are ignored (callers check them).
    void setCell(int sheet, int row, int col, const ExcelCell& value);

    // True when cells were written since the workbook was read or saved.
    bool isModified() const;
    // .xls workbooks cannot be saved.
    bool canSave() const;
    // Writes the workbook to path() (as .xlsx). The file is replaced only
    // when the whole package was written.
    bool save(QString* error = nullptr);
    bool saveAs(const QString& path, QString* error = nullptr);
    // The .xlsx package with every write applied.
    std::optional<QByteArray> toXlsxBytes(QString* error = nullptr) const;

private:
    struct Data;
    QSharedDataPointer<Data> d;
};

// The .xlsx (zip) package of the given parts, in this order, each stamped
// 2020-01-01 00:00 so that the same parts always give the same bytes.
std::optional<QByteArray> zipPackage(const QList<QPair<QString, QByteArray>>& entries, QString* error = nullptr);

// Rewrites the sheetData of one worksheet XML part with the given cell
// values (key: row * 65536 + col), keeping everything else byte for byte.
// Exposed for the tests.
std::optional<QByteArray> rewriteSheetXml(const QByteArray& xml, const QMap<quint64, ExcelCell>& edits,
                                          QString* error = nullptr);
inline quint64 excelCellKey(int row, int col)
{
    return quint64(row) * 65536u + quint64(col);
}
