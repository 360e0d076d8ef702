#include "shell/workbook/xlsprocess.h"

#include "engine/base/messages.h"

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

// Most output taken from the reader: far more than any workbook of the
// imports holds; a reader that prints more is taken as running wild.
constexpr qsizetype kMaxOutputBytes = qsizetype(256) * 1024 * 1024;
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

QString unescaped(QByteArrayView bytes)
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
    return QString::fromUtf8(out);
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

std::optional<XlsContent> parseXlsReaderOutput(const QByteArray& output, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<XlsContent> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (output.startsWith("FAIL ")) {
        const QList<QByteArray> parts = output.trimmed().split(' ');
        return fail(textOfLanguage(QStringLiteral("the workbook is damaged or is no Excel 97-2003 workbook (the .xls "
                                                  "parser refused it: freexl error %1)"),
                                   QStringLiteral("活頁簿已損壞，或不是 Excel 97-2003 活頁簿（.xls 解析程式拒絕讀取："
                                                  "freexl error %1）"),
                                   QStringLiteral("工作簿已损坏，或不是 Excel 97-2003 工作簿（.xls 解析程序拒绝读取："
                                                  "freexl error %1）"),
                                   QStringLiteral("книга повреждена или не является книгой Excel 97-2003 (анализатор "
                                                  ".xls отказался её читать: freexl error %1)"))
                        .arg(quotedText(QString::fromLatin1(parts.value(1)), QChar())));
    }
    const QString incomplete = textOfLanguage(
        QStringLiteral("the .xls reader's output is incomplete"), QStringLiteral(".xls 讀取程式的輸出不完整"),
        QStringLiteral(".xls 读取程序的输出不完整"), QStringLiteral("вывод программы чтения .xls неполон"));
    if (!output.endsWith('\n'))
        return fail(incomplete);
    const QList<QByteArray> lines = output.chopped(1).split('\n');
    // A reader stopped by one of its limits says so on its last line.
    if (lines.last().startsWith("LIMIT ")) {
        const QList<QByteArray> parts = lines.last().split(' ');
        if (parts.value(1) == "memory")
            return fail(textOfLanguage(QStringLiteral("the .xls reader stopped at its memory limit of %1 MB; the "
                                                      "workbook is probably damaged"),
                                       QStringLiteral(".xls 讀取程式已達記憶體上限 %1 MB 而停止；活頁簿可能已損壞"),
                                       QStringLiteral(".xls 读取程序已达内存上限 %1 MB 而停止；工作簿可能已损坏"),
                                       QStringLiteral("программа чтения .xls остановилась на пределе памяти %1 МБ; "
                                                      "книга, вероятно, повреждена"))
                            .arg(quotedText(QString::fromLatin1(parts.value(2)), QChar())));
        return fail(tooLongText(parts.value(2).toDouble()));
    }
    if (lines.isEmpty() || lines.first() != "CSXLS 1")
        return fail(textOfLanguage(QStringLiteral("the .xls reader's output is not understood"),
                                   QStringLiteral("無法理解 .xls 讀取程式的輸出"),
                                   QStringLiteral("无法理解 .xls 读取程序的输出"),
                                   QStringLiteral("вывод программы чтения .xls не распознан")));
    if (lines.last() != "END")
        return fail(incomplete);

    XlsContent content;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const auto bad = [&] {
            return fail(textOfLanguage(QStringLiteral("the .xls reader's output is not understood (line %1)"),
                                       QStringLiteral("無法理解 .xls 讀取程式的輸出（第 %1 行）"),
                                       QStringLiteral("无法理解 .xls 读取程序的输出（第 %1 行）"),
                                       QStringLiteral("вывод программы чтения .xls не распознан (строка %1)"))
                            .arg(i + 1));
        };
        if (line.startsWith("SHEET ")) {
            if (!content.cells.isEmpty() || content.activeSheet >= 0)
                return bad();
            content.sheetNames << unescaped(QByteArrayView(line).sliced(6));
            continue;
        }
        if (line.startsWith("ACTIVE ")) {
            const auto sheet = number(QByteArrayView(line).sliced(7), 0, int(content.sheetNames.size()) - 1);
            if (!sheet || !content.cells.isEmpty() || content.activeSheet >= 0)
                return bad();
            content.activeSheet = *sheet;
            continue;
        }
        if (!line.startsWith("N ") && !line.startsWith("T "))
            return bad();
        // kind, sheet, row and column, then the value (the rest of the line).
        QList<QByteArrayView> fields;
        qsizetype from = 2;
        for (int f = 0; f < 3; ++f) {
            const qsizetype blank = line.indexOf(' ', from);
            if (blank < 0)
                return bad();
            fields << QByteArrayView(line).sliced(from, blank - from);
            from = blank + 1;
        }
        const auto sheet = number(fields[0], 0, int(content.sheetNames.size()) - 1);
        const auto row = number(fields[1], 1, kMaxRow);
        const auto col = number(fields[2], 1, kMaxCol);
        if (!sheet || !row || !col)
            return bad();
        XlsContent::Cell cell{*sheet, *row, *col, line.startsWith("N "), 0.0, {}};
        const QByteArrayView value = QByteArrayView(line).sliced(from);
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
            cell.text = unescaped(value);
        }
        content.cells << cell;
    }
    return content;
}

QString workbookCannotBeRead(const QString& file, const QString& why)
{
    return textOfLanguage(QStringLiteral("%1 cannot be read: %2"), QStringLiteral("%1 無法讀取：%2"),
                          QStringLiteral("%1 无法读取：%2"), QStringLiteral("%1 не читается: %2"))
        .arg(file, why);
}

std::optional<XlsContent> readXlsInChildProcess(const QString& path, QString* error)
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
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const bool finished = reader.waitForFinished(50);
        output += reader.readAllStandardOutput();
        if (finished || reader.state() == QProcess::NotRunning)
            break;
        const bool tooLong = clock.elapsed() > limit;
        if (tooLong || output.size() > kMaxOutputBytes) {
            reader.kill();
            reader.waitForFinished(5000);
            return fail(workbookCannotBeRead(
                file, tooLong
                          ? tooLongText(limit / 1000.0)
                          : textOfLanguage(QStringLiteral("the .xls reader gave more output than any workbook "
                                                          "holds; the workbook is probably damaged"),
                                           QStringLiteral(".xls 讀取程式的輸出超過任何活頁簿的內容；活頁簿可能已損壞"),
                                           QStringLiteral(".xls 读取程序的输出超过任何工作簿的内容；工作簿可能已损坏"),
                                           QStringLiteral("программа чтения .xls вывела больше, чем содержит "
                                                          "любая книга; книга, вероятно, повреждена"))));
        }
        // The window repaints while the reader runs; clicks and keys wait.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    output += reader.readAllStandardOutput();
    if (reader.exitStatus() == QProcess::CrashExit)
        return fail(
            workbookCannotBeRead(file, textOfLanguage(QStringLiteral("the workbook is damaged (the .xls reader stopped "
                                                                     "abnormally while reading it)"),
                                                      QStringLiteral("活頁簿已損壞（.xls 讀取程式在讀取時異常終止）"),
                                                      QStringLiteral("工作簿已损坏（.xls 读取程序在读取时异常终止）"),
                                                      QStringLiteral("книга повреждена (программа чтения .xls аварийно "
                                                                     "завершилась при чтении)"))));
    QString why;
    auto content = parseXlsReaderOutput(output, &why);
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
