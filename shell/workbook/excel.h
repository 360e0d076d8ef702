#pragma once
// The spreadsheet link: the one way from the program to workbooks.
//
// The interface is that of a client that drives a spreadsheet program with
// macro commands: connect, send commands (OPEN, ACTIVATE, WORKBOOK.SELECT,
// SELECT, FORMULA, CLOSE, SAVE, ...; see excelapplication.h for the grammar),
// read the selection and cells, write at the active cell or at a row and
// column, and cache positioned writes between BeginUpdate and EndUpdate.
// There is no spreadsheet process: the commands work on workbook files held
// by excelApplication() (reading .xls and .xlsx, saving .xlsx; the exports
// copy an .xlsx template and fill the copy, keeping its styles).
//
// Typical uses:
//   import:  Connect(); Exec("[OPEN(\"" + path + "\")]");
//            Exec("[WORKBOOK.SELECT(\"R22\")]"); GetCell(2, 1) (reply ends in
//            CR LF unless StripCRLF); ...; Exec("[Close(false)]"); Disconnect();
//   export:  copy the template to a working file; Connect();
//            Exec("[OPEN(\"" + file + "\")]"); BeginUpdate();
//            PutArrayAt(row, col, {text}, dirDown) ...; EndUpdate();
//            Select(1, 1); Exec("[SAVE]"); Restore(); Disconnect();
//            then the saved file is moved over the target.
// Every failure raises ExcelError (texts in ExcelText).
#include "shell/workbook/excelapplication.h"

#include <QChar>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <variant>

// Direction in which the active cell moves after a write at the active cell.
enum TCellDir { dirNone, dirUp, dirDown, dirLeft, dirRight };

// One cached cell write.
struct TCacheEntry {
    quint16 Row = 0;
    quint16 Col = 0;
    QString Text;  // the FORMULA value, as PutStrAt was given it
};

// One value of PutArray: an integer, a text, or a floating-point number.
// Other kinds (a Boolean, or a pointer, which C++ turns into a Boolean) are
// refused with "Data type not supported".
class ExcelValue {
public:
    ExcelValue(int v) : m_value(static_cast<long long>(v)) {}
    ExcelValue(long v) : m_value(static_cast<long long>(v)) {}
    ExcelValue(long long v) : m_value(v) {}
    ExcelValue(unsigned v) : m_value(static_cast<long long>(v)) {}
    ExcelValue(unsigned long v) : m_value(static_cast<long long>(v)) {}
    ExcelValue(unsigned long long v) : m_value(static_cast<long long>(v)) {}
    ExcelValue(double v) : m_value(v) {}
    ExcelValue(const QString& v) : m_value(v) {}
    ExcelValue(const char* v) : m_value(QString::fromUtf8(v)) {}
    ExcelValue(QChar v) : m_value(QString(v)) {}
    // A single character is a text, not its code.
    ExcelValue(char v) : m_value(QString(QLatin1Char(v))) {}
    ExcelValue(char16_t v) : m_value(QString(QChar(v))) {}
    ExcelValue(bool v) : m_value(v) {}

    const std::variant<long long, double, QString, bool>& value() const { return m_value; }

private:
    std::variant<long long, double, QString, bool> m_value;
};

class TCustomExcel : public QObject {
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(TCustomExcel* sender)>;

    explicit TCustomExcel(QObject* parent = nullptr);
    ~TCustomExcel() override;

    // Opens the link; raises "Excel could not be launched" when it cannot.
    // Nothing when already connected.
    void Connect();
    // Closes the link; nothing when not connected.
    void Disconnect();
    bool Connected() const { return m_connected; }
    // Raises "No open DDE connection to Excel" when not connected.
    virtual void CheckConnection();
    // Kept for the interface: there is no program to find or start.
    virtual void FindExcel();
    virtual void LaunchExcel();
    // Where FindExcel would look for the program: the registry class of this
    // extension and the program file of its open command.
    static inline const QString FileExt = QStringLiteral(".xls");
    static inline const QString ExeFile = QStringLiteral("EXCEL.EXE");

    // Sends macro commands; raises ""<Cmd>" not accepted by Excel" when they
    // are refused, "No open DDE connection to Excel" when not connected.
    void Exec(const QString& Cmd);
    // Fires OnBeginWait, (OnWaiting while busy), OnEndWait.
    void WaitForReady();
    // Reply to a request ("Status", "Selection", a cell "R2C3"), or
    // "*** Excel - No Reply ***" when there is none.
    QString Request(const QString& Item);
    // The selection, "[<workbook path>]<sheet>!R<row>C<col>" (quoted when a
    // name holds blanks), or "*** Excel - No Reply ***" when no workbook is
    // open. It contains the workbook's file name and its full path.
    QString GetSelection();
    // Selects a cell; nothing when Row or Col is 0.
    void Select(quint16 Row, quint16 Col);

    // Cache of positioned writes (PutStrAt / PutTextAt with row and column):
    // they are held from the first BeginUpdate and written when the outermost
    // EndUpdate returns the count to 0 (or when the cache grows past its
    // limits); the last write to a cell wins.
    void BeginUpdate();
    // Raises "EndUpdate has been called too often" (leaving the count at 0)
    // when there is no open update.
    void EndUpdate();
    void FlushCache();

    QString ExeName() const { return m_exeName; }
    // Disconnects, then keeps the name without its extension.
    void SetExeName(const QString& name);

    // Properties kept for compatibility.
    bool DDELaunch = true;
    quint32 BurstCount = 128;  // commands between two waits for readiness
    NotifyEvent OnClose, OnOpen, OnBeginWait, OnEndWait, OnWaiting;

    int UpdateCount() const { return m_updateCount; }
    quint32 CacheCount() const { return m_cacheCount; }
    quint32 CacheSize() const { return m_cacheSize; }
    // The error state last sent: "[ERROR(0)]" turns errors off, "[ERROR(1)]"
    // on. Raises "No open DDE connection to Excel" when not connected.
    bool ErrorsOff() const { return m_errorsOff; }
    void SetErrorsOff(bool off);
    QChar RowLetter() const { return m_rowLetter; }
    QChar ColLetter() const { return m_colLetter; }

    static constexpr quint32 CacheMaxSize = 64000;
    static constexpr quint32 CacheMaxCount = 16000;

protected:
    // Adds a write to the cache (the formula value already checked).
    void AddToCache(quint16 Row, quint16 Col, const QString& Formula);

private:
    void ReadRefLetters();

    bool m_connected = false;
    QString m_exeName = QStringLiteral("Excel");
    bool m_errorsOff = false;
    QChar m_rowLetter;
    QChar m_colLetter;
    int m_updateCount = 0;
    QList<TCacheEntry> m_cache;
    quint32 m_cacheSize = 0;
    quint32 m_cacheCount = 0;
    quint32 m_burstCounter = 0;
};

class TExcel : public TCustomExcel {
    Q_OBJECT
public:
    explicit TExcel(QObject* parent = nullptr);

    TCellDir MoveActiveCell = dirDown;
    quint16 Decimals = 0;  // decimals of numbers written by PutFloat
    QChar DecimalSeparator = u'.';
    bool FilterReturnedData = false;  // drop control characters from cell replies
    bool StripCRLF = false;           // drop the CR LF that ends a cell reply

    // Moves the active cell by MoveActiveCell.
    void StepActiveCell();
    // Writes a FORMULA value (a "text" in double quotes, a number, TRUE/FALSE
    // or =formula) at the active cell, then moves the active cell.
    void PutStr(const QString& Formula);
    // Writes at a cell: cached while an update is open, at once otherwise;
    // at the active cell (moving it) when Row or Col is 0.
    void PutStrAt(quint16 Row, quint16 Col, const QString& Formula);
    // Texts are written as typed into the cell: one that is a plain number
    // (typedNumber) becomes that number, shown with the digits written; any
    // other stays a text, whatever it holds (a double quote inside is
    // written as it is, a leading '=' makes no formula); "" empties the cell.
    void PutText(const QString& Text);
    void PutTextAt(quint16 Row, quint16 Col, const QString& Text);
    void PutInt(long long Value);
    // Fixed-point with Decimals decimals.
    void PutFloat(double Value);
    // Writes the values one after the other at the active cell, moving it
    // after each. Several values with MoveActiveCell = dirNone raise "Putting
    // an array needs auto-moving cell!" before anything is written.
    void PutArray(const QList<ExcelValue>& Values);
    // The text of a cell of the active sheet, followed by CR LF unless
    // StripCRLF. Raises "*** Excel - No Reply ***" when there is no cell to
    // read (no workbook open, row or column 0): that text never comes back as
    // a cell's content.
    QString GetCell(quint16 Row, quint16 Col);
    // Empties cell R1C1 of the active sheet (cached while an update is open)
    // and restores the program window.
    void Restore();

    // A text as a FORMULA value: in double quotes, a double quote inside
    // written twice.
    static QString QuoteText(const QString& Text);
};

class TAdvExcel : public TExcel {
    Q_OBJECT
public:
    explicit TAdvExcel(QObject* parent = nullptr);

    // Selects (Row, Col) and writes the values from there moving by Dir;
    // MoveActiveCell is restored afterwards, also after an error.
    void PutArrayAt(quint16 Row, quint16 Col, const QList<ExcelValue>& Values, TCellDir Dir);

    qint32 Tag = 0;
};
