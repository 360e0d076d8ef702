/*
 * Interprets the macro command strings the link sends and holds the in-process state of the open
 * workbooks. parseExcelCommands scans a whole string into ExcelMacroCommand values, with
 * classifyBare sorting unquoted arguments and arityFits checking each name and argument count.
 * execute parses everything before running anything, then passes each command to run, which acts
 * on the last entry of m_books (the active book) and on that book's active cell for its active
 * sheet. parseR1C1 resolves cell references against that active cell, and typedNumber and
 * argToCell turn FORMULA values into cell contents. Memory workbooks stand in for files on OPEN
 * and SAVE, and connect/disconnect count conversations, closing all books when the count returns
 * to zero.
 */
#include "shell/workbook/excelapplication.h"

#include "engine/base/messages.h"
#include "engine/base/numbers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

// ---------------------------------------------------------------------------
// Command grammar

namespace {

// ASCII letters and digits, '.' and '_'; the '.' keeps names such as WORKBOOK.SELECT and
// APP.RESTORE in one piece.
bool isNameChar(QChar c)
{
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'.' || c == u'_';
}

// Sorts an already trimmed unquoted argument: TRUE/FALSE in any case become a Boolean, "=x"
// becomes a Formula with text "x", and anything else must be a finite number for StrToFloat. For
// example, "1.5" gives Number 1.5, while "=" alone or "abc" give nothing.
std::optional<ExcelMacroArg> classifyBare(const QString& raw)
{
    ExcelMacroArg arg;
    if (raw.isEmpty())
        return std::nullopt;
    if (raw.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
        raw.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        arg.kind = ExcelMacroArg::Kind::Boolean;
        // A Boolean keeps 1.0 or 0.0 in number, so CLOSE and ERROR can read either kind with
        // number != 0.
        arg.number = raw.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1.0 : 0.0;
        return arg;
    }
    if (raw.startsWith(u'=')) {
        if (raw.size() < 2)
            return std::nullopt;
        arg.kind = ExcelMacroArg::Kind::Formula;
        arg.text = raw.mid(1);
        return arg;
    }
    // Any non-finite result is refused, so no NaN or infinity can reach a cell.
    const auto v = StrToFloat(raw);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    arg.kind = ExcelMacroArg::Kind::Number;
    arg.number = *v;
    return arg;
}

// Every name not listed here returns false, so unknown commands are refused at parse time. run
// relies on these counts when it indexes args[0] and args[1] without checking. FORMULA's value may
// be of any kind, but its optional reference must be a quoted string.
bool arityFits(const ExcelMacroCommand& c)
{
    using K = ExcelMacroArg::Kind;
    const auto& a = c.args;
    auto isString = [&](int i) { return a[i].kind == K::String; };
    const QString& n = c.name;
    if (n == QLatin1String("OPEN") || n == QLatin1String("ACTIVATE") || n == QLatin1String("WORKBOOK.SELECT") ||
        n == QLatin1String("SELECT"))
        return a.size() == 1 && isString(0);
    if (n == QLatin1String("CLOSE"))
        return a.size() == 1 && a[0].kind == K::Boolean;
    if (n == QLatin1String("SAVE") || n == QLatin1String("APP.RESTORE"))
        return a.isEmpty();
    if (n == QLatin1String("FORMULA"))
        return a.size() == 1 || (a.size() == 2 && isString(1));
    if (n == QLatin1String("ERROR"))
        return a.size() == 1 && (a[0].kind == K::Boolean || a[0].kind == K::Number);
    return false;
}

}  // namespace

// Hand-written scanner over s with one index i. An empty or blank string is refused, and each
// command must start with '['. For example, "[SELECT(\"R2C3\")] [SAVE]" gives two commands, the
// second with no arguments.
std::optional<QList<ExcelMacroCommand>> parseExcelCommands(const QString& s)
{
    QList<ExcelMacroCommand> out;
    const int n = int(s.size());
    int i = 0;
    auto skipWs = [&] {
        while (i < n && s[i].isSpace())
            ++i;
    };
    skipWs();
    if (i == n)
        return std::nullopt;
    while (i < n) {
        if (s[i] != u'[')
            return std::nullopt;
        ++i;
        skipWs();
        const int nameStart = i;
        while (i < n && isNameChar(s[i]))
            ++i;
        if (i == nameStart)
            return std::nullopt;
        ExcelMacroCommand cmd;
        // Upper-casing here is what makes the name comparisons in arityFits and run ignore case.
        cmd.name = s.mid(nameStart, i - nameStart).toUpper();
        skipWs();
        // Parentheses are optional, so "[SAVE]" and "[SAVE()]" both give no arguments; "[FORMULA]"
        // then fails arityFits.
        if (i < n && s[i] == u'(') {
            ++i;
            skipWs();
            if (i < n && s[i] == u')') {
                ++i;
            } else {
                for (;;) {
                    skipWs();
                    if (i >= n)
                        return std::nullopt;
                    ExcelMacroArg arg;
                    // Quoted text: a doubled quote stands for one quote, and the next single quote
                    // ends the text. For example, "a""b" in quotes gives a"b; a string that ends
                    // before the closing quote is refused.
                    if (s[i] == u'"') {
                        ++i;
                        QString text;
                        for (;;) {
                            if (i >= n)
                                return std::nullopt;
                            if (s[i] == u'"') {
                                if (i + 1 < n && s[i + 1] == u'"') {
                                    text += u'"';
                                    i += 2;
                                    continue;
                                }
                                ++i;
                                break;
                            }
                            text += s[i++];
                        }
                        arg.kind = ExcelMacroArg::Kind::String;
                        arg.text = text;
                        // After a quoted text only blanks may come before ',' or ')', so "a"x in
                        // an argument list is refused at the check below.
                        skipWs();
                    } else {
                        // A bare argument runs to the first ',' or ')' outside parentheses and
                        // quotes, so "=SUM(A1,B1)" stays one Formula argument.
                        const int start = i;
                        int depth = 0;
                        bool inString = false;
                        while (i < n) {
                            const QChar c = s[i];
                            if (inString) {
                                if (c == u'"')
                                    inString = false;
                            } else if (c == u'"') {
                                inString = true;
                            } else if (c == u'(') {
                                ++depth;
                            } else if (c == u')') {
                                if (depth == 0)
                                    break;
                                --depth;
                            } else if (c == u',' && depth == 0) {
                                break;
                            }
                            ++i;
                        }
                        // An unclosed quote is refused here; unbalanced parentheses instead run to
                        // the end of the string and fail at the ',' / ')' check.
                        if (inString)
                            return std::nullopt;
                        const auto bare = classifyBare(s.mid(start, i - start).trimmed());
                        if (!bare)
                            return std::nullopt;
                        arg = *bare;
                    }
                    cmd.args.append(arg);
                    // After each argument a ',' continues the list and a ')' ends it; anything
                    // else, including the end of the string, refuses the whole string.
                    if (i < n && s[i] == u',') {
                        ++i;
                        continue;
                    }
                    if (i < n && s[i] == u')') {
                        ++i;
                        break;
                    }
                    return std::nullopt;
                }
            }
            skipWs();
        }
        // The closing ']' is required. Blanks may follow it before the next '['.
        if (i >= n || s[i] != u']')
            return std::nullopt;
        ++i;
        skipWs();
        // One command with a wrong name or count refuses the whole string, so nothing in it runs.
        if (!arityFits(cmd))
            return std::nullopt;
        out.append(cmd);
    }
    return out;
}

// R and C each take absolute digits, a bracketed signed offset, or nothing (the active row or
// column). With the active cell at (5, 3), "R[-1]C" gives (4, 3) and "RC[2]" gives (5, 5), while
// "R0C1" gives nothing.
std::optional<QPair<int, int>> parseR1C1(const QString& ref, int activeRow, int activeCol)
{
    static const QRegularExpression re(QStringLiteral("^R(?:(\\d+)|\\[([+-]?\\d+)\\])?C(?:(\\d+)|\\[([+-]?\\d+)\\])?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(ref.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    auto part = [&](int absGroup, int relGroup, int active) -> long long {
        // More than 9 absolute digits, or more than 10 offset characters with the sign, give -1,
        // which the range check refuses; this keeps toLongLong within its range.
        if (m.capturedLength(absGroup) > 0)
            return m.capturedLength(absGroup) > 9 ? -1 : m.captured(absGroup).toLongLong();
        if (m.capturedLength(relGroup) > 0)
            return m.capturedLength(relGroup) > 10 ? -1 : active + m.captured(relGroup).toLongLong();
        return active;
    };
    const long long row = part(1, 2, activeRow);
    const long long col = part(3, 4, activeCol);
    if (row < 1 || row > ExcelMaxRow || col < 1 || col > ExcelMaxCol)
        return std::nullopt;
    return QPair<int, int>(int(row), int(col));
}

// Scans by hand for sign, integer digits, point, decimals and exponent. Only spaces are trimmed,
// so a tab makes the text a non-number.
std::optional<ExcelCell> typedNumber(const QString& text)
{
    QStringView t(text);
    while (!t.isEmpty() && t.front() == u' ')
        t = t.mid(1);
    while (!t.isEmpty() && t.back() == u' ')
        t.chop(1);
    auto isDigit = [&t](qsizetype i) { return i < t.size() && t[i] >= u'0' && t[i] <= u'9'; };
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    const qsizetype intStart = i;
    while (isDigit(i))
        ++i;
    const qsizetype intDigits = i - intStart;
    qsizetype decimals = 0;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++decimals;
        }
    }
    // Refuses a text with no digits on either side of the point, such as "+", "." or "-.".
    if (intDigits == 0 && decimals == 0)
        return std::nullopt;
    bool scientific = false;
    QChar expSign;
    qsizetype expDigits = 0;
    if (i < t.size() && (t[i] == u'E' || t[i] == u'e')) {
        scientific = true;
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            expSign = t[i++];
        while (isDigit(i)) {
            ++i;
            ++expDigits;
        }
        // An exponent letter needs digits: "1E" and "1E+" are refused.
        if (expDigits == 0)
            return std::nullopt;
    }
    // The scan must reach the end. For example, "54.4  kW" stops at the first blank and is
    // refused.
    if (i != t.size())
        return std::nullopt;
    // The whole text is ASCII and follows StrToFloat's grammar; it refuses
    // what a double cannot hold.
    const auto value = StrToFloat(t.toString());
    if (!value)
        return std::nullopt;

    constexpr qsizetype maxDecimals = 30;
    constexpr qsizetype maxExpDigits = 3;
    QString format = QStringLiteral("0");
    if (decimals > 0)
        format += u'.' + QString(qMin(decimals, maxDecimals), u'0');
    if (scientific) {
        // "E+" shows the exponent's sign whatever it is, "E-" only a minus:
        // the latter for an exponent written without a sign.
        format += expSign.isNull() ? QStringLiteral("E-") : QStringLiteral("E+");
        // For "-1.234567E-05": 6 decimals, a sign and 2 exponent digits give "0.000000E+00". For
        // "1e5": no sign and 1 digit give "0E-0".
        format += QString(qMin(expDigits, maxExpDigits), u'0');
    }
    // -0.0 compares equal to 0.0, so a negative zero is stored as plain 0.
    return ExcelCell::ofNumber(*value == 0.0 ? 0.0 : *value, format);
}

namespace {

// An empty String empties the cell. Other Strings become typed numbers when typedNumber accepts
// them, and plain text otherwise. Numbers get the default format, and Formula text is kept without
// its '='.
ExcelCell argToCell(const ExcelMacroArg& a)
{
    switch (a.kind) {
    case ExcelMacroArg::Kind::String:
        if (a.text.isEmpty())
            return ExcelCell::empty();
        return typedNumber(a.text).value_or(ExcelCell::ofText(a.text));
    case ExcelMacroArg::Kind::Number: return ExcelCell::ofNumber(a.number);
    case ExcelMacroArg::Kind::Boolean: return ExcelCell::ofBoolean(a.number != 0.0);
    case ExcelMacroArg::Kind::Formula: return ExcelCell::ofFormula(a.text);
    }
    return {};
}

}  // namespace

QString ExcelText::notAccepted(const QString& command)
{
    return NotAccepted.arg(quotedDetail(command));
}

std::optional<ExcelCell> parseFormulaValue(const QString& value)
{
    // Reuses the command parser by wrapping the value. The size checks refuse a value that would
    // add a second argument or a second command.
    const auto cmds = parseExcelCommands(QStringLiteral("[FORMULA(") + value + QStringLiteral(")]"));
    if (!cmds || cmds->size() != 1 || cmds->first().args.size() != 1)
        return std::nullopt;
    const ExcelMacroArg& arg = cmds->first().args.first();
    // The length limit applies to the text of a String or Formula; for Number and Boolean the text
    // is empty.
    if (arg.text.size() > ExcelMaxTextLength)
        return std::nullopt;
    return argToCell(arg);
}

// ---------------------------------------------------------------------------
// The application

namespace {

// The file itself, or a file of the same name in another letter case (the
// names the program uses come from a system whose file names ignore case).
QString resolveFile(const QString& path)
{
    // An existing path is returned unchanged. Otherwise the first directory entry equal to the
    // name, ignoring case, is used. When there is none, the path is returned as given, so
    // ExcelWorkbook::load reports the failure.
    QFileInfo info(path);
    if (info.exists())
        return path;
    const QDir dir = info.dir();
    if (!dir.exists())
        return path;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return path;
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

bool needsQuotes(const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'/' || c == u'\\' ||
                                  c == u':' || c == u'[' || c == u']'))
            continue;
        return true;
    }
    return false;
}

}  // namespace

QString ExcelApplication::normalizePath(const QString& path)
{
    // An empty path stays empty so that OPEN can refuse it. Relative paths are resolved against
    // the current directory, then "." and ".." parts are removed.
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

void ExcelApplication::execute(const QString& commands)
{
    // Because parsing comes first, a syntax error runs nothing. A refusal inside run leaves the
    // effects of the earlier commands in place. Either way, the error quotes the whole string.
    const auto parsed = parseExcelCommands(commands);
    if (!parsed)
        throw ExcelError(ExcelText::notAccepted(commands), QStringLiteral("not a command"));
    for (const auto& cmd : *parsed)
        run(cmd, commands);
}

void ExcelApplication::run(const ExcelMacroCommand& cmd, const QString& text)
{
    // refuse always throws, so the code after it in each branch runs only on success.
    auto refuse = [&](const QString& detail) { throw ExcelError(ExcelText::notAccepted(text), detail); };
    const QString& name = cmd.name;
    const auto& args = cmd.args;

    // A memory book is written to .xlsx bytes and read back, so the stored copy is what a reader
    // of a saved file would get. The reread copy is given the path and active sheet again. A
    // failure at any step throws before anything is replaced.
    auto saveBook = [&](OpenBook& b) {
        QString err;
        if (b.memory) {
            const auto bytes = b.workbook.toXlsxBytes(&err);
            if (!bytes)
                refuse(err);
            auto saved = ExcelWorkbook::fromXlsxBytes(*bytes, &err);
            if (!saved)
                refuse(err);
            saved->setPath(b.path);
            saved->setActiveSheet(b.workbook.activeSheet());
            b.workbook = *saved;
            m_memory.insert(b.path, *saved);
        } else if (!b.workbook.save(&err)) {
            refuse(err);
        }
    };

    if (name == QLatin1String("OPEN")) {
        QString path = normalizePath(args[0].text);
        if (path.isEmpty())
            refuse(QStringLiteral("no file name"));
        OpenBook book;
        // The memory lookup uses the normalized path before resolveFile, so only an exact path
        // match takes the memory copy.
        if (m_memory.contains(path)) {
            book.workbook = m_memory.value(path);
            book.memory = true;
        } else {
            path = resolveFile(path);
            QString err;
            auto wb = ExcelWorkbook::load(path, &err);
            if (!wb)
                refuse(err);
            book.workbook = *wb;
        }
        book.workbook.setPath(path);
        book.path = path;
        // Each sheet starts with its active cell at R1C1; run indexes activeCells by sheet, so
        // there must be one entry per sheet.
        for (int i = 0; i < book.workbook.sheetCount(); ++i)
            book.activeCells.append({1, 1});
        // One window per file name: an open workbook of the same name gives way.
        const QString fileName = fileNameOf(path);
        // The loop counts down so that removeAt skips nothing. Matching is by file name alone,
        // ignoring case, so the same name in two directories cannot be open at once. The new book
        // is appended last and becomes active.
        for (int i = int(m_books.size()) - 1; i >= 0; --i)
            if (fileNameOf(m_books[i].path).compare(fileName, Qt::CaseInsensitive) == 0)
                m_books.removeAt(i);
        m_books.append(book);
        return;
    }
    if (name == QLatin1String("ACTIVATE")) {
        const QString wanted = args[0].text;
        // A name with a slash or backslash must equal a normalized full path exactly; otherwise it
        // is compared with file names, ignoring case. Searching from the end finds the most
        // recently active match, and moving it last makes it active.
        const bool byPath = wanted.contains(u'/') || wanted.contains(u'\\');
        const QString norm = byPath ? normalizePath(wanted) : QString();
        for (int i = int(m_books.size()) - 1; i >= 0; --i) {
            const bool match = byPath ? m_books[i].path == norm
                                      : fileNameOf(m_books[i].path).compare(wanted, Qt::CaseInsensitive) == 0;
            if (match) {
                m_books.move(i, m_books.size() - 1);
                return;
            }
        }
        refuse(QStringLiteral("no open workbook %1").arg(quotedText(wanted, QChar())));
    }
    // These two do nothing and, unlike the commands below, need no open workbook.
    if (name == QLatin1String("ERROR") || name == QLatin1String("APP.RESTORE"))
        return;

    OpenBook* book = active();
    if (!book)
        refuse(QStringLiteral("no workbook is open"));
    ExcelWorkbook& wb = book->workbook;
    const int sheet = wb.activeSheet();
    QPair<int, int>& cell = book->activeCells[sheet];

    if (name == QLatin1String("CLOSE")) {
        // CLOSE(TRUE) saves first; a failed save throws before removeLast, so the book stays open.
        // After the removal the previous book becomes active.
        if (args[0].number != 0.0)
            saveBook(*book);
        m_books.removeLast();
    } else if (name == QLatin1String("SAVE")) {
        saveBook(*book);
    } else if (name == QLatin1String("WORKBOOK.SELECT")) {
        const int index = wb.findSheet(args[0].text);
        if (index < 0)
            refuse(QStringLiteral("no sheet %1 in %2").arg(quotedText(args[0].text, QChar()), fileNameOf(book->path)));
        wb.setActiveSheet(index);
    } else if (name == QLatin1String("SELECT")) {
        // Relative references move from the current active cell of the active sheet.
        const auto target = parseR1C1(args[0].text, cell.first, cell.second);
        if (!target)
            refuse(QStringLiteral("not a cell reference"));
        cell = *target;
    } else if (name == QLatin1String("FORMULA")) {
        // With a reference, the write goes to the target and the active cell does not move.
        QPair<int, int> target = cell;
        if (args.size() == 2) {
            const auto t = parseR1C1(args[1].text, cell.first, cell.second);
            if (!t)
                refuse(QStringLiteral("not a cell reference"));
            target = *t;
        }
        if (args[0].text.size() > ExcelMaxTextLength)
            refuse(QStringLiteral("a cell holds at most %1 characters").arg(ExcelMaxTextLength));
        wb.setCell(sheet, target.first, target.second, argToCell(args[0]));
    }
}

std::optional<QString> ExcelApplication::request(const QString& item) const
{
    // "Status" always answers "Ready", whether or not a workbook is open.
    if (item.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Ready");
    if (item.compare(QLatin1String("Selection"), Qt::CaseInsensitive) == 0)
        return selection();
    // Only the absolute "R<digits>C<digits>" form is a cell item; relative forms get no reply.
    static const QRegularExpression cellItem(QStringLiteral("^R\\d+C\\d+$"), QRegularExpression::CaseInsensitiveOption);
    if (!cellItem.match(item).hasMatch())
        return std::nullopt;
    const auto rc = parseR1C1(item);
    if (!rc)
        return std::nullopt;
    const auto text = cellText(rc->first, rc->second);
    if (!text)
        return std::nullopt;
    // The CR LF is appended here; TExcel strips it on request.
    return *text + QStringLiteral("\r\n");
}

std::optional<QString> ExcelApplication::selection() const
{
    const OpenBook* book = active();
    if (!book)
        return std::nullopt;
    const int sheet = book->workbook.activeSheet();
    // The default (1, 1) covers a sheet index with no recorded entry.
    const auto cell = book->activeCells.value(sheet, {1, 1});
    QString topic = u'[' + QDir::toNativeSeparators(book->path) + u']' + book->workbook.sheetName(sheet);
    if (needsQuotes(topic))
        topic = u'\'' + QString(topic).replace(u'\'', QLatin1String("''")) + u'\'';
    return topic + QStringLiteral("!R%1C%2").arg(cell.first).arg(cell.second);
}

std::optional<QString> ExcelApplication::cellText(int row, int col) const
{
    const OpenBook* book = active();
    if (!book || row < 1 || row > ExcelMaxRow || col < 1 || col > ExcelMaxCol)
        return std::nullopt;
    return book->workbook.cellText(book->workbook.activeSheet(), row, col);
}

// Writes the cell directly, without parsing a FORMULA command or applying the text-length check.
bool ExcelApplication::writeCell(int row, int col, const ExcelCell& value)
{
    OpenBook* book = active();
    if (!book || row < 1 || row > ExcelMaxRow || col < 1 || col > ExcelMaxCol)
        return false;
    book->workbook.setCell(book->workbook.activeSheet(), row, col, value);
    return true;
}

bool ExcelApplication::connect()
{
    if (!m_available)
        return false;
    // Every successful connect must be matched by one disconnect before the books are closed.
    ++m_connections;
    return true;
}

void ExcelApplication::disconnect()
{
    // Extra disconnects at zero do nothing. Books are dropped unsaved only on the step to zero,
    // and memory workbooks are kept.
    if (m_connections > 0 && --m_connections == 0)
        closeAll();
}

void ExcelApplication::setMemoryWorkbook(const QString& path, const ExcelWorkbook& workbook)
{
    // Stored under the normalized path, with the copy's own path set to it; an earlier entry for
    // that path is replaced.
    const QString norm = normalizePath(path);
    ExcelWorkbook copy = workbook;
    copy.setPath(norm);
    m_memory.insert(norm, copy);
}

std::optional<ExcelWorkbook> ExcelApplication::memoryWorkbook(const QString& path) const
{
    const QString norm = normalizePath(path);
    if (!m_memory.contains(norm))
        return std::nullopt;
    return m_memory.value(norm);
}

QStringList ExcelApplication::openWorkbookPaths() const
{
    QStringList paths;
    for (const auto& b : m_books)
        paths << b.path;
    return paths;
}

const ExcelWorkbook* ExcelApplication::activeWorkbook() const
{
    const OpenBook* b = active();
    return b ? &b->workbook : nullptr;
}

std::optional<int> ExcelApplication::activeSheet() const
{
    const OpenBook* b = active();
    if (!b)
        return std::nullopt;
    return b->workbook.activeSheet();
}

std::optional<QPair<int, int>> ExcelApplication::activeCell() const
{
    const OpenBook* b = active();
    if (!b)
        return std::nullopt;
    return b->activeCells.value(b->workbook.activeSheet(), {1, 1});
}

void ExcelApplication::closeAll()
{
    m_books.clear();
}

void ExcelApplication::reset()
{
    // Unlike closeAll, this also drops the memory workbooks and makes connections available again.
    m_books.clear();
    m_memory.clear();
    m_available = true;
    m_connections = 0;
}

ExcelApplication& excelApplication()
{
    // A function-local static, built on the first call and shared by every caller.
    static ExcelApplication app;
    return app;
}

void resetExcelApplication()
{
    excelApplication().reset();
}
