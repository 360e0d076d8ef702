/*
 * Drives the spreadsheet application behind excelApplication() through command strings.
 * TCustomExcel holds the connection flag, sends commands with Exec and reads with Request. Between
 * BeginUpdate and EndUpdate it batches addressed writes into a cache, which FlushCache writes
 * sorted by cell. TExcel turns integers, floats and quoted texts into formulas, writes them at the
 * active cell and then moves it by MoveActiveCell. TAdvExcel selects a start cell and writes a
 * list in a chosen direction. Most calls throw ExcelError when there is no connection; Request
 * returns the no-reply text instead.
 */
#include "shell/workbook/excel.h"

#include "engine/base/messages.h"
#include "engine/base/numbers.h"

#include <QScopedValueRollback>

#include <algorithm>

// ---------------------------------------------------------------------------
// TCustomExcel

TCustomExcel::TCustomExcel(QObject* parent) : QObject(parent) {}

TCustomExcel::~TCustomExcel()
{
    // Disconnects without firing OnClose, unlike Disconnect().
    if (m_connected)
        excelApplication().disconnect();
}

void TCustomExcel::Connect()
{
    if (m_connected)
        return;
    ExcelApplication& app = excelApplication();
    bool ok = app.connect();
    if (!ok) {
        // After a failed first attempt, FindExcel runs and, unless DDELaunch is set, LaunchExcel
        // too. Then up to two more connection attempts follow, the second only if the first fails.
        FindExcel();
        if (!DDELaunch)
            LaunchExcel();
        ok = app.connect() || app.connect();
    }
    if (!ok)
        throw ExcelError(ExcelText::NotLaunched);
    m_connected = true;
    // A failure while reading the reference letters is swallowed: the connection stays open and
    // OnOpen still fires.
    try {
        ReadRefLetters();
    } catch (const ExcelError&) {
    }
    if (OnOpen)
        OnOpen(this);
}

void TCustomExcel::Disconnect()
{
    if (!m_connected)
        return;
    excelApplication().disconnect();
    m_connected = false;
    if (OnClose)
        OnClose(this);
}

void TCustomExcel::CheckConnection()
{
    if (!m_connected)
        throw ExcelError(ExcelText::NoConnection);
}

void TCustomExcel::SetErrorsOff(bool off)
{
    CheckConnection();
    m_errorsOff = off;
    Exec(off ? QStringLiteral("[ERROR(0)]") : QStringLiteral("[ERROR(1)]"));
}

void TCustomExcel::FindExcel() {}

void TCustomExcel::LaunchExcel() {}

void TCustomExcel::ReadRefLetters()
{
    // The workbooks are addressed in R1C1 references with these letters.
    m_rowLetter = u'R';
    m_colLetter = u'C';
}

void TCustomExcel::Exec(const QString& Cmd)
{
    CheckConnection();
    // Every command is counted. The BurstCount-th one calls WaitForReady first and restarts the
    // count.
    if (++m_burstCounter >= BurstCount) {
        WaitForReady();
        m_burstCounter = 0;
    }
    excelApplication().execute(Cmd);
}

void TCustomExcel::WaitForReady()
{
    if (OnBeginWait)
        OnBeginWait(this);
    // The workbooks answer at once: there is never anything to wait for.
    if (OnEndWait)
        OnEndWait(this);
}

QString TCustomExcel::Request(const QString& Item)
{
    // Never throws: no connection and no answer both return ExcelText::NoReply as text.
    if (!m_connected)
        return ExcelText::NoReply;
    return excelApplication().request(Item).value_or(ExcelText::NoReply);
}

QString TCustomExcel::GetSelection()
{
    return Request(QStringLiteral("Selection"));
}

void TCustomExcel::Select(quint16 Row, quint16 Col)
{
    // A zero row or column leaves the selection unchanged, since R1C1 rows and columns start at 1.
    if (Row != 0 && Col != 0)
        Exec(QStringLiteral("[SELECT(\"R%1C%2\")]").arg(Row).arg(Col));
}

void TCustomExcel::BeginUpdate()
{
    ++m_updateCount;
}

void TCustomExcel::EndUpdate()
{
    // An unmatched EndUpdate resets the count to zero and throws. Nested pairs flush only when the
    // outermost pair closes: after Begin, Begin, End the cache is kept, and the second End flushes
    // it.
    if (m_updateCount <= 0) {
        m_updateCount = 0;
        throw ExcelError(ExcelText::EndUpdateTooOften);
    }
    if (--m_updateCount == 0)
        FlushCache();
}

void TCustomExcel::AddToCache(quint16 Row, quint16 Col, const QString& Formula)
{
    m_cache.append(TCacheEntry{Row, Col, Formula});
    // Each entry counts its formula length plus 3, so "\"ab\"" (4 characters) adds 7. Reaching
    // either limit flushes at once.
    m_cacheSize += quint32(Formula.size()) + 3;
    ++m_cacheCount;
    if (m_cacheSize >= CacheMaxSize || m_cacheCount >= CacheMaxCount)
        FlushCache();
}

void TCustomExcel::FlushCache()
{
    // Taken out first: whatever happens below, no write stays behind to land
    // in another workbook later.
    QList<TCacheEntry> entries = std::move(m_cache);
    m_cache.clear();
    m_cacheSize = 0;
    m_cacheCount = 0;
    if (entries.isEmpty())
        return;
    // Row by row, column by column; writes to the same cell keep their order,
    // so the last one wins.
    std::stable_sort(entries.begin(), entries.end(), [](const TCacheEntry& a, const TCacheEntry& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
    });
    ExcelApplication& app = excelApplication();
    if (!m_connected || !app.activeWorkbook())
        throw ExcelError(ExcelText::NotAccepted.arg(QString()),
                         m_connected ? QStringLiteral("no workbook is open") : ExcelText::NoConnection);
    // Writing stops at the first value that does not parse or is refused, and the exception leaves
    // the entries before it already in the workbook.
    for (const TCacheEntry& e : entries) {
        const auto value = parseFormulaValue(e.Text);
        if (!value || !app.writeCell(e.Row, e.Col, *value))
            throw ExcelError(
                ExcelText::NotAccepted.arg(QString()),
                QStringLiteral("cannot write %1 at R%2C%3").arg(quotedText(e.Text, QChar())).arg(e.Row).arg(e.Col));
    }
}

void TCustomExcel::SetExeName(const QString& name)
{
    Disconnect();
    // The extension is cut only when the last dot comes after the last separator. "excel.exe"
    // gives "excel", while "dir.x/excel" stays whole.
    const int dot = name.lastIndexOf(u'.');
    const int slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    m_exeName = dot > slash ? name.left(dot) : name;
}

// ---------------------------------------------------------------------------
// TExcel

TExcel::TExcel(QObject* parent) : TCustomExcel(parent) {}

void TExcel::StepActiveCell()
{
    switch (MoveActiveCell) {
    // Relative R1C1 references move the selection one cell away from the active cell.
    case dirUp: Exec(QStringLiteral("[SELECT(\"R[-1]C\")]")); break;
    case dirDown: Exec(QStringLiteral("[SELECT(\"R[1]C\")]")); break;
    case dirLeft: Exec(QStringLiteral("[SELECT(\"RC[-1]\")]")); break;
    case dirRight: Exec(QStringLiteral("[SELECT(\"RC[1]\")]")); break;
    case dirNone: break;
    }
}

void TExcel::PutStr(const QString& Formula)
{
    Exec(QStringLiteral("[FORMULA(") + Formula + QStringLiteral(")]"));
    StepActiveCell();
}

void TExcel::PutStrAt(quint16 Row, quint16 Col, const QString& Formula)
{
    // A zero row or column falls back to writing at the active cell, which also moves it.
    if (Row == 0 || Col == 0) {
        PutStr(Formula);
        return;
    }
    const QString cmd = QStringLiteral("[FORMULA(%1, \"R%2C%3\")]").arg(Formula).arg(Row).arg(Col);
    if (UpdateCount() > 0) {
        // Checked now, so that a bad value is reported at its own write.
        if (!parseFormulaValue(Formula))
            throw ExcelError(ExcelText::notAccepted(cmd), QStringLiteral("not a cell value"));
        AddToCache(Row, Col, Formula);
    } else {
        Exec(cmd);
    }
}

QString TExcel::QuoteText(const QString& Text)
{
    // Doubles embedded quotes and wraps the text: He said "hi" becomes "He said ""hi""".
    return u'"' + QString(Text).replace(u'"', QLatin1String("\"\"")) + u'"';
}

void TExcel::PutText(const QString& Text)
{
    PutStr(QuoteText(Text));
}

void TExcel::PutTextAt(quint16 Row, quint16 Col, const QString& Text)
{
    PutStrAt(Row, Col, QuoteText(Text));
}

void TExcel::PutInt(long long Value)
{
    PutStr(IntToStr(Value));
}

void TExcel::PutFloat(double Value)
{
    // Decimals 2 gives mask "0.00": 3.14159 becomes "3.14", or "3,14" with DecimalSeparator ','.
    // Decimals 0 or below gives mask "0".
    const QString mask = Decimals > 0 ? QStringLiteral("0.") + QString(Decimals, u'0') : QStringLiteral("0");
    QString text = FormatFloat(mask, Value).trimmed();
    if (DecimalSeparator != u'.') {
        const int dot = text.indexOf(u'.');
        if (dot >= 0)
            text[dot] = DecimalSeparator;
    }
    PutStr(text);
}

void TExcel::PutArray(const QList<ExcelValue>& Values)
{
    // With no movement every value would land in the same cell, so more than one value is refused;
    // a single value is allowed.
    if (MoveActiveCell == dirNone && Values.size() > 1)
        throw ExcelError(ExcelText::NeedsMovingCell);
    for (const ExcelValue& v : Values) {
        const auto& value = v.value();
        if (const auto* i = std::get_if<long long>(&value))
            PutInt(*i);
        else if (const auto* d = std::get_if<double>(&value))
            PutFloat(*d);
        else if (const auto* s = std::get_if<QString>(&value))
            PutText(*s);
        else
            throw ExcelError(ExcelText::TypeNotSupported);
    }
}

QString TExcel::GetCell(quint16 Row, quint16 Col)
{
    CheckConnection();
    const auto text = excelApplication().cellText(Row, Col);
    if (!text)
        throw ExcelError(ExcelText::NoReply);
    QString reply = *text;
    // Filtering drops every character below 0x20, including line breaks inside the cell. CRLF is
    // appended afterwards and removed again when StripCRLF is set.
    if (FilterReturnedData)
        reply.removeIf([](QChar c) { return c.unicode() < 0x20; });
    reply += QStringLiteral("\r\n");
    if (StripCRLF && reply.size() > 1 && reply.endsWith(QLatin1String("\r\n")))
        reply.chop(2);
    return reply;
}

void TExcel::Restore()
{
    PutTextAt(1, 1, QString());
    Exec(QStringLiteral("[APP.RESTORE()]"));
}

// ---------------------------------------------------------------------------
// TAdvExcel

TAdvExcel::TAdvExcel(QObject* parent) : TExcel(parent) {}

void TAdvExcel::PutArrayAt(quint16 Row, quint16 Col, const QList<ExcelValue>& Values, TCellDir Dir)
{
    Select(Row, Col);
    // The rollback restores the previous MoveActiveCell when PutArrayAt returns or throws.
    const QScopedValueRollback direction(MoveActiveCell, Dir);
    PutArray(Values);
}
