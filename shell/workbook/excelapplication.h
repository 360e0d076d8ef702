#pragma once
// The spreadsheet program as the link sees it, running inside this process:
// the open workbooks (the last one opened or activated is the active one),
// each with its active sheet and active cell, and the interpreter of the
// macro commands the link sends.
//
// Commands (names ignore case; several bracketed commands may follow each
// other in one string; anything else is refused):
//   [OPEN("path")]             open a workbook file (.xls or .xlsx, by content)
//   [ACTIVATE("name")]         make an open workbook active, by file name or full path
//   [CLOSE(FALSE)] [CLOSE(TRUE)]  close the active workbook, without / after saving
//   [SAVE] or [SAVE()]         save the active workbook (as .xlsx; .xls cannot be saved)
//   [WORKBOOK.SELECT("sheet")] make a sheet of the active workbook active
//   [SELECT("R2C3")]           select a cell; relative forms R[1]C, RC[-1], ... too
//   [FORMULA(value)]           write at the active cell
//   [FORMULA(value, "R2C3")]   write at a cell
//                              value: "text" (a double quote inside written twice),
//                              a number, TRUE/FALSE, or =formula; "" empties the cell.
//                              A text is taken as it would be typed into the cell:
//                              one that is a plain number becomes that number
//                              (typedNumber); any other stays a text
//   [ERROR(0)] [ERROR(1)]      accepted (macro error handling off / on)
//   [APP.RESTORE()]            accepted (there is no window to restore)
// A refused command raises ExcelError with the text ""<command>" not accepted
// by Excel"; detail() then tells why.
#include "shell/workbook/excelworkbook.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// Failures of the spreadsheet link. what()/message() is the text shown to the
// user; detail() may add the reason (a file that cannot be read, ...).
class ExcelError : public std::runtime_error {
public:
    explicit ExcelError(const QString& message, const QString& detail = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail)
    {}
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};

namespace ExcelText {
inline const QString NoConnection = QStringLiteral("No open DDE connection to Excel");
inline const QString NoReply = QStringLiteral("*** Excel - No Reply ***");
inline const QString NotLaunched = QStringLiteral("Excel could not be launched");
inline const QString NotAccepted = QStringLiteral("\"%1\" not accepted by Excel");
inline const QString NoLetters = QStringLiteral("Could not identify letters for row and/or column");
inline const QString NeedsMovingCell = QStringLiteral("Putting an array needs auto-moving cell!");
inline const QString TypeNotSupported = QStringLiteral("Data type not supported");
inline const QString EndUpdateTooOften = QStringLiteral("EndUpdate has been called too often");
// NotAccepted for a command, which may carry a sheet name, a cell text or a
// path: quoted short (quotedDetail).
QString notAccepted(const QString& command);
}  // namespace ExcelText

// One argument of a macro command.
struct ExcelMacroArg {
    enum class Kind { String, Number, Boolean, Formula };
    Kind kind = Kind::String;
    QString text;  // String: the text without quotes; Formula: without '='
    double number = 0.0;
};

struct ExcelMacroCommand {
    QString name;  // upper case
    QList<ExcelMacroArg> args;
};

// Parses a command string of one or more bracketed commands; nothing when it
// does not follow the grammar above (names and argument counts included).
std::optional<QList<ExcelMacroCommand>> parseExcelCommands(const QString& commands);
// Parses an R1C1 reference (absolute "R2C3" or relative "R[-1]C", "RC[1]",
// "R[2]C[-3]") against the active cell; nothing when it is not one or lies
// outside the sheet.
std::optional<QPair<int, int>> parseR1C1(const QString& ref, int activeRow = 1, int activeCol = 1);
// The cell content a FORMULA value argument stands for; nothing when the
// text is not a valid value (see the grammar above).
std::optional<ExcelCell> parseFormulaValue(const QString& value);
// A text typed into a cell, when it is a plain number: blanks around it, an
// optional sign, digits with an optional decimal point and decimals (or a
// point and decimals), an optional exponent (E or e, optional sign, digits),
// ASCII digits only, the value finite. The number comes with the format that
// shows the digits as written: "0.00" for "54.40", "0" for "-3",
// "0.0000000" for "104181.3194639", "0.000000E+00" for "-1.234567E-05".
// What that cannot show is given up: leading zeros ("007" shows "7"), a
// lone point ("5." shows "5", ".5" shows "0.5"), a '+' before the number,
// a lower-case e, more than 30 decimals or 3 exponent digits; a negative
// zero is 0. A number with more significant digits than a double holds is
// its nearest double (the spreadsheet program keeps 15 of them).
// Nothing for any other text: a number with a unit ("54.4  kW"), a range
// ("15.4~19.2"), "< 5", "1,234", "- -", "NaN", "inf", "0x1F", "=1+2".
std::optional<ExcelCell> typedNumber(const QString& text);

class ExcelApplication {
public:
    // Runs the commands; raises ExcelError when one is refused (the commands
    // before it have run).
    void execute(const QString& commands);

    // Reply to a request: "Status" -> "Ready"; "Selection" -> the
    // selection; "R2C3" -> that cell of the active sheet with CR LF. Nothing
    // when there is no reply (no workbook open, not a known item).
    std::optional<QString> request(const QString& item) const;
    // The selection: "[" + workbook path + "]" + sheet + "!R<row>C<col>",
    // in single quotes when a name holds blanks or other special characters.
    std::optional<QString> selection() const;
    // Text of a cell of the active sheet of the active workbook.
    std::optional<QString> cellText(int row, int col) const;
    // Writes into the active sheet of the active workbook; false when no
    // workbook is open or the cell lies outside the sheet.
    bool writeCell(int row, int col, const ExcelCell& value);

    // The link's conversations. connect() fails while unavailable. When the
    // last conversation ends, every open workbook is closed without saving
    // (nothing outside the link can see or save it any more).
    bool connect();
    void disconnect();
    int connectionCount() const { return m_connections; }

    // Tests: make connections fail ("Excel could not be launched").
    void setAvailable(bool available) { m_available = available; }
    bool available() const { return m_available; }

    // Tests: a workbook held in memory in place of a file. OPEN of this path
    // takes a copy of it without touching the disk, SAVE stores the copy back
    // here (saved as a real file would be, so memoryWorkbook() shows what a
    // reader of the saved file would see).
    void setMemoryWorkbook(const QString& path, const ExcelWorkbook& workbook);
    std::optional<ExcelWorkbook> memoryWorkbook(const QString& path) const;
    void clearMemoryWorkbooks() { m_memory.clear(); }

    // The open workbooks, the active one last.
    QStringList openWorkbookPaths() const;
    const ExcelWorkbook* activeWorkbook() const;
    // Active sheet and cell of the active workbook (0-based sheet, 1-based
    // row and column); nothing when no workbook is open.
    std::optional<int> activeSheet() const;
    std::optional<QPair<int, int>> activeCell() const;

    void closeAll();
    // Back to the state of a fresh start (tests).
    void reset();

    // Full, clean form of a path, as workbooks are compared by.
    static QString normalizePath(const QString& path);

private:
    struct OpenBook {
        ExcelWorkbook workbook;
        QString path;
        bool memory = false;
        QList<QPair<int, int>> activeCells;  // per sheet
    };
    void run(const ExcelMacroCommand& cmd, const QString& text);
    OpenBook* active() { return m_books.isEmpty() ? nullptr : &m_books.last(); }
    const OpenBook* active() const { return m_books.isEmpty() ? nullptr : &m_books.last(); }

    QList<OpenBook> m_books;
    QMap<QString, ExcelWorkbook> m_memory;
    bool m_available = true;
    int m_connections = 0;
};

// The one instance.
ExcelApplication& excelApplication();
// Same as excelApplication().reset().
void resetExcelApplication();
