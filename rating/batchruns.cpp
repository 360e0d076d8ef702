/*
 * Helpers shared by the batch runs: reading and splitting multi-input files, formatting output
 * names and lines, and starting and finishing an output file with their error messages. While
 * active, BatchMessageLog replaces both message sinks so that the ratings' messages are counted
 * instead of shown. It gives back the previous sinks on stop, which showSummary, abandon, a failed
 * finishOutput and the destructor all call.
 */
#include "rating/batchruns.h"

#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/wholefile.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

std::optional<QByteArray> ReadMultiInput(const QString& path)
{
    // Each refusal shows the full path and the reason, and returns no bytes.
    const auto refuse = [&path](const QString& why) {
        showMessage(QStringLiteral("The file \"") + QDir::current().absoluteFilePath(path) +
                        QStringLiteral("\" cannot be read (") + why + QStringLiteral(")."),
                    MsgKind::Error);
        return std::nullopt;
    };
    QString why;
    // The size limit is checked by the read itself. The lines are only measured here, and the
    // bytes are returned whole.
    std::optional<QByteArray> bytes = readFileAtMost(path, kMaxMultiInputBytes, &why);
    if (!bytes)
        return refuse(why);
    // Lines end with LF or CR LF; the CR is no part of the line.
    qsizetype lineNo = 0;
    for (qsizetype at = 0; at < bytes->size();) {
        qsizetype end = bytes->indexOf('\n', at);
        const qsizetype next = end < 0 ? bytes->size() : end + 1;
        if (end < 0)
            end = bytes->size();
        if (end > at && bytes->at(end - 1) == '\r')
            --end;
        ++lineNo;
        // The first line over the limit is refused, with its line number counted from 1.
        if (end - at > kMaxMultiInputLineBytes)
            return refuse(QStringLiteral("line %1 is longer than %2 bytes").arg(lineNo).arg(kMaxMultiInputLineBytes));
        at = next;
    }
    return bytes;
}

std::optional<MultiInputLine> ParseMultiInputLine(const QString& line, int count)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    // Blanks and tabs separate the fields; leading and trailing ones are dropped.
    const QStringList parts = line.trimmed().split(blanks, Qt::SkipEmptyParts);
    // At least one field must follow the count numbers, to serve as the model.
    if (parts.size() <= count)
        return std::nullopt;
    MultiInputLine out;
    for (int i = 0; i < count; ++i) {
        const auto v = StrToFloat(parts[i]);
        if (!v)
            return std::nullopt;
        out.numbers.push_back(*v);
    }
    // The remaining fields are joined with nothing between them, so "1 2 AB C" with count 2 gives
    // the numbers 1 and 2 and the model "ABC".
    out.model = parts.mid(count).join(QString());
    return out;
}

QString BatchFileNamePart(const QString& text)
{
    static const QString kept = QStringLiteral("-_.+() ");
    QString part = text.left(80);
    // At most 80 characters are kept. Each character that is not a letter or digit and not in kept
    // becomes '_', so "R-404A/B" gives "R-404A_B".
    for (QChar& c : part)
        if (!c.isLetterOrNumber() && !kept.contains(c))
            c = QLatin1Char('_');
    return part;
}

QString BatchViText(double vi)
{
    // Zero is written as a bare "0", and any other value with one decimal.
    if (vi == 0)
        return QStringLiteral("0");
    return FormatFloat(QStringLiteral("0.0"), vi);
}

QString PartLoadLine(double te, double tc, const std::vector<std::optional<double>>& values)
{
    QStringList parts{FormatFloat(QStringLiteral("0.00"), te), FormatFloat(QStringLiteral("0.00"), tc)};
    bool failed = false;
    for (const auto& v : values) {
        // Once a value is missing, it and every later value are written as -1. Values 2, none, 3
        // give "2.0000 -1.0000 -1.0000".
        failed = failed || !v;
        parts << FormatFloat(QStringLiteral("0.0000"), failed ? -1.0 : *v);
    }
    return parts.join(QLatin1Char(' '));
}

QString MultiOutputHeader(bool withSpeed)
{
    if (!withSpeed)
        return QStringLiteral(
            "機型 冷凝溫度 蒸發溫度 過熱溫度 過冷溫度 VI 試車冷凍能力 試車功耗 計算冷凍能力 計算功耗 "
            "質量流率LP 質量流率HP 電流 冷凍能力差異 功耗差異");
    // With the speed column every name, the last included, is followed by a blank. This matches
    // the trailing blank MultiOutputLine adds when a speed is given.
    QString h;
    for (const char* name :
         {"機型", "轉速", "冷凝溫度", "蒸發溫度", "過熱溫度", "過冷溫度", "VI", "試車冷凍能力", "試車功耗",
          "計算冷凍能力", "計算功耗", "質量流率LP", "質量流率HP", "電流", "冷凍能力差異", "功耗差異"})
        h += QString::fromUtf8(name) + QLatin1Char(' ');
    return h;
}

QString MultiOutputLine(const MultiOutputFields& f)
{
    auto fmt = [](const char* mask, const std::optional<double>& v) {
        return FormatFloat(QString::fromLatin1(mask), v ? *v : -1.0);
    };
    // The percentage difference of the calculated value from the test value: calc 105 and test 100
    // give "5.0". A test value of 0 gives "--", and a missing calculation gives -1.0.
    auto diff = [](const std::optional<double>& calc, double test) {
        if (test == 0)
            return QStringLiteral("--");
        return FormatFloat(QStringLiteral("#0.0"), calc ? (*calc / test - 1) * 100 : -1.0);
    };
    QStringList p{f.model};
    if (f.speed)
        p << FormatFloat(QStringLiteral("##0.00"), *f.speed);
    for (double v : {f.tc, f.te, f.superheat, f.liquid})
        p << FormatFloat(QStringLiteral("##0.00"), v);
    p << fmt("0.0", f.vi);
    p << FormatFloat(QStringLiteral("##0.0"), f.testCapacity) << FormatFloat(QStringLiteral("##0.0"), f.testPower);
    p << fmt("##0.0", f.capacity) << fmt("##0.0", f.power);
    p << fmt("####0.0", f.massFlowLP) << fmt("####0.0", f.massFlowHP);
    p << fmt("##0.0", f.current);
    p << diff(f.capacity, f.testCapacity) << diff(f.power, f.testPower);
    if (f.speed)
        return p.join(QLatin1Char(' ')) + QLatin1Char(' ');
    return p.join(QLatin1Char(' '));
}

BatchMessageLog::BatchMessageLog()
{
    // The log replaces both sinks and keeps the previous ones for stop. Questions are answered No
    // and any other kind Ok.
    m_previous = setMessageSink([this](const QString& text, MsgKind kind, const QString&) {
        keep(text);
        return isQuestion(kind) ? MsgAnswer::No : MsgAnswer::Ok;
    });
    m_previousKeeper = setKeptMessageSink([this](const QString& text, MsgKind) { keep(text); });
}

void BatchMessageLog::keep(const QString& text)
{
    // Equal texts are kept once each, in the order first seen, with a repeat count that count()
    // adds up.
    auto it = std::find_if(m_messages.begin(), m_messages.end(), [&text](const auto& m) { return m.first == text; });
    if (it == m_messages.end())
        m_messages.append({text, 1});
    else
        ++it->second;
}

BatchMessageLog::~BatchMessageLog()
{
    stop();
}

void BatchMessageLog::stop()
{
    // The sinks are restored only once; later calls, including the destructor's, do nothing.
    if (!m_active)
        return;
    m_active = false;
    setMessageSink(m_previous);
    setKeptMessageSink(m_previousKeeper);
}

int BatchMessageLog::count() const
{
    int n = 0;
    for (const auto& m : m_messages)
        n += m.second;
    return n;
}

QStringList BatchMessageLog::lines() const
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    QStringList out;
    for (const auto& [text, n] : m_messages)
        out << IntToStr(n) + QStringLiteral(" x ") + QString(text).replace(breaks, QStringLiteral(" ")).trimmed();
    return out;
}

void BatchMessageLog::showSummary(const QString& head, const QStringList& notes)
{
    // Stopping first sends the summary to the previous sink instead of keeping it in the log.
    stop();
    QString text = head;
    if (!notes.isEmpty())
        text += QStringLiteral("\n\n") + notes.join(QLatin1Char('\n'));
    if (!m_messages.isEmpty())
        text += QStringLiteral("\n\nMessages of the ratings (not shown during the run):\n") +
                lines().join(QLatin1Char('\n'));
    // The summary is a Warning when there are notes or kept messages, and Information otherwise.
    showMessage(text, notes.isEmpty() && m_messages.isEmpty() ? MsgKind::Information : MsgKind::Warning);
}

void BatchMessageLog::abandon(WholeFileWriter& file, const QString& message)
{
    // The file is discarded, not committed.
    file.discard();
    stop();
    QString text = message;
    if (!m_messages.isEmpty())
        text += QStringLiteral("\n\nMessages of the ratings (not shown during the run):\n") +
                lines().join(QLatin1Char('\n'));
    showMessage(text, MsgKind::Error);
}

bool StartBatchOutput(WholeFileWriter& file, const QString& path, const QString& note)
{
    file.setFileName(path);
    if (file.open())
        return true;
    showMessage(QStringLiteral("The file \"") + QDir::current().absoluteFilePath(path) +
                    QStringLiteral("\" cannot be written (") + file.errorString() + QStringLiteral(").") + note,
                MsgKind::Error);
    return false;
}

bool FinishBatchOutput(WholeFileWriter& file)
{
    if (file.commit())
        return true;
    showMessage(QStringLiteral("The file \"") + QDir::current().absoluteFilePath(file.fileName()) +
                    QStringLiteral("\" could not be written completely (") + file.errorString() +
                    QStringLiteral("); a file of that name from an earlier run is left as it was."),
                MsgKind::Error);
    return false;
}

bool BatchMessageLog::finishOutput(WholeFileWriter& file)
{
    if (!m_active)
        return FinishBatchOutput(file);
    bool complete = false;
    {
        // While the log is active, the previous sink is put back for the commit so that its error
        // reaches the user. A failure also stops the log.
        const MessageSinkScope shown(m_previous);
        complete = FinishBatchOutput(file);
    }
    if (!complete)
        stop();
    return complete;
}
