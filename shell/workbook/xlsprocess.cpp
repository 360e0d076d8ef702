#include "shell/workbook/xlsprocess.h"

#include "engine/base/messages.h"
#include "shell/workbook/xlslimits.h"
#include "shell/workbook/xlsxpackage.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <limits>
#include <utility>

namespace {

struct ReaderSettings {
    QString program;
    int timeoutMs = kDefaultXlsReaderTimeoutMs;
    int memoryLimitMb = kDefaultXlsReaderMemoryLimitMb;
};

ReaderSettings& settings()
{
    static ReaderSettings s;
    return s;
}

// Most output taken from the reader: what a workbook within the limits of
// xlslimits.h gives at most (a line of at most 64 bytes for each cell, and
// its texts, each character escaped); a reader that prints more is taken as
// running wild.
constexpr qint64 kMaxOutputBytes = kXlsMaxCells * 64 + 2 * kXlsMaxTextBytes;
// Highest row and column the reader may name.
constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;

// Shows the wait cursor while the object lives, when there is a GUI.
class WaitCursor {
public:
    WaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

QByteArray unescapedBytes(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\\' && i + 1 < bytes.size()) {
            const char n = bytes[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += c;
        }
    }
    return out;
}

// The reasons are in the user's language (textOfLanguage); the parser's
// own error code is quoted as it comes (short: what a reader that ran wild
// prints is no longer the reader's own).

// Why a read that ran out of time failed (the program's limit or the
// reader's own).
QString tooLongText(double seconds)
{
    return textOfLanguage(
               QStringLiteral("the .xls reader did not finish within %1 s; the workbook is probably damaged"),
               QStringLiteral(".xls 讀取程式未在 %1 秒內完成；活頁簿可能已損壞"),
               QStringLiteral(".xls 读取程序未在 %1 秒内完成；工作簿可能已损坏"),
               QStringLiteral("программа чтения .xls не завершилась за %1 с; книга, вероятно, повреждена"))
        .arg(seconds);
}

QString tooMuchOutputText()
{
    return textOfLanguage(QStringLiteral("the .xls reader gave more output than any workbook holds; the workbook is "
                                         "probably damaged"),
                          QStringLiteral(".xls 讀取程式的輸出超過任何活頁簿的內容；活頁簿可能已損壞"),
                          QStringLiteral(".xls 读取程序的输出超过任何工作簿的内容；工作簿可能已损坏"),
                          QStringLiteral("программа чтения .xls вывела больше, чем содержит любая книга; книга, "
                                         "вероятно, повреждена"));
}

QString exitCodeText(int code)
{
    return textOfLanguage(QStringLiteral("the .xls reader ended with exit code %1"),
                          QStringLiteral(".xls 讀取程式結束，結束代碼 %1"),
                          QStringLiteral(".xls 读取程序结束，退出代码 %1"),
                          QStringLiteral("программа чтения .xls завершилась с кодом %1"))
        .arg(code);
}

std::optional<int> number(QByteArrayView field, int low, int high)
{
    bool ok = false;
    const qlonglong v = field.toByteArray().toLongLong(&ok);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return int(v);
}

}  // namespace

QString xlsReaderProgram()
{
    if (!settings().program.isEmpty())
        return settings().program;
    const QString env = qEnvironmentVariable("CS_XLSREADER");
    if (!env.isEmpty())
        return env;
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("xlsreader"));
}

QString setXlsReaderProgram(const QString& program)
{
    return std::exchange(settings().program, program);
}

int xlsReaderTimeoutMs()
{
    return settings().timeoutMs;
}

int setXlsReaderTimeoutMs(int milliseconds)
{
    return std::exchange(settings().timeoutMs, milliseconds);
}

int xlsReaderMemoryLimitMb()
{
    return settings().memoryLimitMb;
}

int setXlsReaderMemoryLimitMb(int megabytes)
{
    return std::exchange(settings().memoryLimitMb, megabytes);
}

namespace {

QString notUnderstoodText()
{
    return textOfLanguage(
        QStringLiteral("the .xls reader's output is not understood"), QStringLiteral("無法理解 .xls 讀取程式的輸出"),
        QStringLiteral("无法理解 .xls 读取程序的输出"), QStringLiteral("вывод программы чтения .xls не распознан"));
}

QString incompleteText()
{
    return textOfLanguage(QStringLiteral("the .xls reader's output is incomplete"),
                          QStringLiteral(".xls 讀取程式的輸出不完整"), QStringLiteral(".xls 读取程序的输出不完整"),
                          QStringLiteral("вывод программы чтения .xls неполон"));
}

// Why a workbook over one of the limits of xlslimits.h is refused, by the
// kind of the limit as the reader's LIMIT line names it ("file", "cells",
// "texts", "text") and the limit (as the line gives it: short); nothing for
// another kind.
std::optional<QString> workbookLimitText(QByteArrayView kind, const QString& limit)
{
    QString what;
    if (kind == "file")
        what = textOfLanguage(QStringLiteral("it is larger than %1 MB"), QStringLiteral("檔案大於 %1 MB"),
                              QStringLiteral("文件大于 %1 MB"), QStringLiteral("файл больше %1 МБ"));
    else if (kind == "cells")
        what = textOfLanguage(QStringLiteral("it holds more than %1 cells and shared strings"),
                              QStringLiteral("其中有超過 %1 個儲存格與共用字串"),
                              QStringLiteral("其中有超过 %1 个单元格和共享字符串"),
                              QStringLiteral("в ней больше %1 ячеек и общих строк"));
    else if (kind == "texts")
        what =
            textOfLanguage(QStringLiteral("its texts come to more than %1 MB"), QStringLiteral("其文字合計超過 %1 MB"),
                           QStringLiteral("其文本合计超过 %1 MB"), QStringLiteral("её тексты занимают больше %1 МБ"));
    else if (kind == "text")
        what = textOfLanguage(QStringLiteral("one of its texts is longer than %1 KB"),
                              QStringLiteral("其中一段文字超過 %1 KB"), QStringLiteral("其中一段文本超过 %1 KB"),
                              QStringLiteral("один из её текстов длиннее %1 КБ"));
    else
        return std::nullopt;
    return xlsxTooLargeText(what.arg(limit));
}

// The longest line the reader prints: a cell of the longest text, every
// character escaped; a longer one is not the reader's. Only its start is
// kept.
constexpr qsizetype kMaxLineBytes = 2 * kXlsMaxCellTextBytes + 64;

// The reader's output, parsed line by line as it comes, so that no more of it
// is held at a time than the line being read: the first line, the last
// complete line (taken once the next one comes: the last line of all is END
// or LIMIT), and what the lines told. The cells, texts and sheets are
// counted against the limits of xlslimits.h as they come; after the first
// line that is not understood or over a limit nothing more is kept, and the
// output is taken as a failure.
class OutputParser {
public:
    // Cells go to `receiver` when it is set, else to the content's cells.
    explicit OutputParser(XlsCellReceiver receiver = {}) : m_receiver(std::move(receiver)) {}

    void feed(QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            const qsizetype end = bytes.indexOf('\n');
            const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
            const qsizetype room = kMaxLineBytes - m_partial.size();
            if (piece.size() > room) {
                m_partial += piece.first(qMax<qsizetype>(room, 0));
                m_partialCut = true;
            } else {
                m_partial += piece;
            }
            if (end < 0)
                return;
            completeLine();
            bytes = bytes.sliced(end + 1);
        }
    }

    // Why the lines so far are refused for a limit of the workbook (the
    // output need not be read on); nothing when they are not.
    const std::optional<QString>& overLimit() const { return m_overLimit; }

    std::optional<XlsContent> finish(QString* error)
    {
        auto fail = [error](const QString& why) -> std::optional<XlsContent> {
            if (error)
                *error = why;
            return std::nullopt;
        };
        const QByteArray& first = m_lines > 0 ? m_first : m_partial;
        if (first.startsWith("FAIL ")) {
            const QList<QByteArray> parts = first.trimmed().split(' ');
            return fail(
                textOfLanguage(QStringLiteral("the workbook is damaged or is no Excel 97-2003 workbook (the "
                                              ".xls parser refused it: freexl error %1)"),
                               QStringLiteral("活頁簿已損壞，或不是 Excel 97-2003 活頁簿（.xls 解析程式拒絕讀取："
                                              "freexl error %1）"),
                               QStringLiteral("工作簿已损坏，或不是 Excel 97-2003 工作簿（.xls 解析程序拒绝读取："
                                              "freexl error %1）"),
                               QStringLiteral("книга повреждена или не является книгой Excel 97-2003 "
                                              "(анализатор .xls отказался её читать: freexl error %1)"))
                    .arg(quotedText(QString::fromLatin1(parts.value(1)), QChar())));
        }
        if (m_lines == 0 || !m_partial.isEmpty() || m_partialCut)
            return fail(incompleteText());
        // A reader stopped by one of its limits says so on its last line.
        if (m_last.startsWith("LIMIT ")) {
            const QList<QByteArray> parts = m_last.split(' ');
            const QString limit = quotedText(QString::fromLatin1(parts.value(2)), QChar());
            if (parts.value(1) == "memory")
                return fail(textOfLanguage(QStringLiteral("the .xls reader stopped at its memory limit of %1 MB; the "
                                                          "workbook is probably damaged"),
                                           QStringLiteral(".xls 讀取程式已達記憶體上限 %1 MB 而停止；活頁簿可能已損壞"),
                                           QStringLiteral(".xls 读取程序已达内存上限 %1 MB 而停止；工作簿可能已损坏"),
                                           QStringLiteral("программа чтения .xls остановилась на пределе памяти %1 "
                                                          "МБ; книга, вероятно, повреждена"))
                                .arg(limit));
            if (parts.value(1) == "time")
                return fail(tooLongText(parts.value(2).toDouble()));
            if (const auto why = workbookLimitText(parts.value(1), limit))
                return fail(*why);
            return fail(notUnderstoodText());
        }
        if (m_first != "CSXLS 1" || m_firstCut)
            return fail(notUnderstoodText());
        if (m_last != "END" || m_lastCut)
            return fail(incompleteText());
        if (m_error)
            return fail(*m_error);
        return std::move(m_content);
    }

private:
    void completeLine()
    {
        const qsizetype number = ++m_lines;
        if (number == 1) {
            m_first = m_partial;
            m_firstCut = m_partialCut;
        } else if (number > 2) {
            middleLine(number - 1);
        }
        m_last = std::move(m_partial);
        m_lastCut = m_partialCut;
        m_partial.clear();
        m_partialCut = false;
    }

    // Stops taking the lines, for this reason.
    void stop(const QString& why)
    {
        m_error = why;
        m_content = XlsContent();
    }
    void stopOverLimit(const char* kind, qint64 limit)
    {
        m_overLimit = workbookLimitText(kind, QString::number(limit));
        stop(*m_overLimit);
    }

    // Counts one more item, of `textBytes` bytes of text; false (having
    // stopped) when that is over a limit.
    bool take(qsizetype textBytes)
    {
        if (textBytes > kXlsMaxCellTextBytes) {
            stopOverLimit("text", kXlsMaxCellTextBytes >> 10);
            return false;
        }
        m_textBytes += textBytes;
        if (++m_items > kXlsMaxCells) {
            stopOverLimit("cells", kXlsMaxCells);
            return false;
        }
        if (m_textBytes > kXlsMaxTextBytes) {
            stopOverLimit("texts", kXlsMaxTextBytes >> 20);
            return false;
        }
        return true;
    }

    // Line `lineNumber` (from 1), neither the first nor the last: m_last.
    void middleLine(qsizetype lineNumber)
    {
        if (m_error)
            return;
        const QByteArray& line = m_last;
        const auto bad = [&] {
            stop(textOfLanguage(QStringLiteral("the .xls reader's output is not understood (line %1)"),
                                QStringLiteral("無法理解 .xls 讀取程式的輸出（第 %1 行）"),
                                QStringLiteral("无法理解 .xls 读取程序的输出（第 %1 行）"),
                                QStringLiteral("вывод программы чтения .xls не распознан (строка %1)"))
                     .arg(lineNumber));
        };
        if (m_lastCut)
            return bad();
        XlsContent& content = m_content;
        if (line.startsWith("SHEET ")) {
            if (m_cells > 0 || content.activeSheet >= 0)
                return bad();
            const QByteArray name = unescapedBytes(QByteArrayView(line).sliced(6));
            if (take(name.size()))
                content.sheetNames << QString::fromUtf8(name);
            return;
        }
        if (line.startsWith("ACTIVE ")) {
            const auto sheet = number(QByteArrayView(line).sliced(7), 0, int(content.sheetNames.size()) - 1);
            if (!sheet || m_cells > 0 || content.activeSheet >= 0)
                return bad();
            content.activeSheet = *sheet;
            return;
        }
        if (!line.startsWith("N ") && !line.startsWith("T "))
            return bad();
        // kind, sheet, row and column, then the value (the rest of the line).
        QByteArrayView fields[3];
        qsizetype from = 2;
        for (QByteArrayView& field : fields) {
            const qsizetype blank = line.indexOf(' ', from);
            if (blank < 0)
                return bad();
            field = QByteArrayView(line).sliced(from, blank - from);
            from = blank + 1;
        }
        const auto sheet = number(fields[0], 0, int(content.sheetNames.size()) - 1);
        const auto row = number(fields[1], 1, kMaxRow);
        const auto col = number(fields[2], 1, kMaxCol);
        if (!sheet || !row || !col)
            return bad();
        XlsContent::Cell cell{*sheet, *row, *col, line.startsWith("N "), 0.0, {}};
        const QByteArrayView value = QByteArrayView(line).sliced(from);
        qsizetype textBytes = 0;
        if (cell.isNumber) {
            bool ok = false;
            cell.number = value.toByteArray().toDouble(&ok);
            // Not finite numbers cannot come from a workbook: they are kept
            // (the imports refuse them by the cell) rather than read as 0.
            if (!ok) {
                const QByteArray v = value.toByteArray().toLower();
                if (v == "inf" || v == "-inf" || v == "nan" || v == "-nan")
                    cell.number = v == "inf"    ? std::numeric_limits<double>::infinity()
                                  : v == "-inf" ? -std::numeric_limits<double>::infinity()
                                                : std::numeric_limits<double>::quiet_NaN();
                else
                    return bad();
            }
        } else {
            const QByteArray bytes = unescapedBytes(value);
            textBytes = bytes.size();
            cell.text = QString::fromUtf8(bytes);
        }
        if (!take(textBytes))
            return;
        ++m_cells;
        if (m_receiver)
            m_receiver(content, cell);
        else
            content.cells << std::move(cell);
    }

    QByteArray m_partial;  // the line being read (at most kMaxLineBytes of it)
    bool m_partialCut = false;
    qsizetype m_lines = 0;  // complete lines
    QByteArray m_first;
    bool m_firstCut = false;
    QByteArray m_last;
    bool m_lastCut = false;
    std::optional<QString> m_error;
    std::optional<QString> m_overLimit;
    qint64 m_items = 0;
    qint64 m_textBytes = 0;
    qint64 m_cells = 0;
    XlsCellReceiver m_receiver;
    XlsContent m_content;
};

}  // namespace

std::optional<XlsContent> parseXlsReaderOutput(const QByteArray& output, QString* error)
{
    OutputParser parser;
    parser.feed(output);
    return parser.finish(error);
}

QString workbookCannotBeRead(const QString& file, const QString& why)
{
    return textOfLanguage(QStringLiteral("%1 cannot be read: %2"), QStringLiteral("%1 無法讀取：%2"),
                          QStringLiteral("%1 无法读取：%2"), QStringLiteral("%1 не читается: %2"))
        .arg(file, why);
}

std::optional<XlsContent> readXlsInChildProcess(const QString& path, QString* error)
{
    return readXlsInChildProcess(path, XlsCellReceiver(), error);
}

std::optional<XlsContent> readXlsInChildProcess(const QString& path, const XlsCellReceiver& receiver, QString* error)
{
    const QString file = QDir::toNativeSeparators(path);
    auto fail = [&](const QString& why) -> std::optional<XlsContent> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString program = xlsReaderProgram();
    QProcess reader;
    const int limit = xlsReaderTimeoutMs();
    reader.setProgram(program);
    // The reader's own limits: its time a little above ours (ours normally
    // ends a reader that runs too long), its memory, and this process, with
    // which it ends.
    reader.setArguments({QStringLiteral("--parent"), QString::number(QCoreApplication::applicationPid()),
                         QStringLiteral("--seconds"), QString::number(limit / 1000 + 2), QStringLiteral("--megabytes"),
                         QString::number(xlsReaderMemoryLimitMb()), path});
    reader.setStandardInputFile(QProcess::nullDevice());
    // What the reader says on standard error (a sanitizer's report) goes
    // to ours, for whoever looks at the console.
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    WaitCursor wait;
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted(10000))
        return fail(workbookCannotBeRead(
            file, textOfLanguage(QStringLiteral("the .xls reader program %1 cannot be started (%2)"),
                                 QStringLiteral("無法啟動 .xls 讀取程式 %1（%2）"),
                                 QStringLiteral("无法启动 .xls 读取程序 %1（%2）"),
                                 QStringLiteral("программу чтения .xls %1 не удаётся "
                                                "запустить (%2)"))
                      .arg(QDir::toNativeSeparators(program), reader.errorString())));
    // The output is parsed as it comes: no more of it is held than a line.
    OutputParser parser(receiver);
    qint64 outputBytes = 0;
    auto takeOutput = [&] {
        const QByteArray piece = reader.readAllStandardOutput();
        outputBytes += piece.size();
        parser.feed(piece);
    };
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const bool finished = reader.waitForFinished(50);
        takeOutput();
        if (finished || reader.state() == QProcess::NotRunning)
            break;
        const bool tooLong = clock.elapsed() > limit;
        if (tooLong || outputBytes > kMaxOutputBytes || parser.overLimit()) {
            reader.kill();
            reader.waitForFinished(5000);
            return fail(workbookCannotBeRead(file, tooLong              ? tooLongText(limit / 1000.0)
                                                   : parser.overLimit() ? *parser.overLimit()
                                                                        : tooMuchOutputText()));
        }
        // The window repaints while the reader runs; clicks and keys wait.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    takeOutput();
    if (outputBytes > kMaxOutputBytes)
        return fail(workbookCannotBeRead(file, tooMuchOutputText()));
    if (reader.exitStatus() == QProcess::CrashExit)
        return fail(
            workbookCannotBeRead(file, textOfLanguage(QStringLiteral("the workbook is damaged (the .xls reader stopped "
                                                                     "abnormally while reading it)"),
                                                      QStringLiteral("活頁簿已損壞（.xls 讀取程式在讀取時異常終止）"),
                                                      QStringLiteral("工作簿已损坏（.xls 读取程序在读取时异常终止）"),
                                                      QStringLiteral("книга повреждена (программа чтения .xls аварийно "
                                                                     "завершилась при чтении)"))));
    QString why;
    auto content = parser.finish(&why);
    if (!content || reader.exitCode() != 0) {
        if (why.isEmpty())
            why = exitCodeText(reader.exitCode());
        else if (reader.exitCode() != 0 && reader.exitCode() != 3 && reader.exitCode() != 5)
            why +=
                textOfLanguage(QStringLiteral("; "), QStringLiteral("；"), QStringLiteral("；"), QStringLiteral("; ")) +
                exitCodeText(reader.exitCode());
        return fail(workbookCannotBeRead(file, why));
    }
    return content;
}
