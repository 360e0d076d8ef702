// The test-point input "output/multiinput.txt" of the rating form's batch
// runs on any bytes: the bounded read (file and line limits), then each line
// as the runs read it, for the run without and with a speed column. A line
// taken must hold finite numbers and a model name.
#include "engine/base/messages.h"
#include "rating/batchruns.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const MessageSink silent = [](const QString&, MsgKind, const QString&) { return MsgAnswer::Ok; };
    static const bool sinkSet = (setMessageSink(silent), true);
    (void)sinkSet;
    if (!dir.isValid())
        std::abort();
    const QString path = dir.filePath(QStringLiteral("multiinput.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();
    const std::optional<QByteArray> input = ReadMultiInput(path);
    if (!input)
        return 0;
    if (input->size() > kMaxMultiInputBytes)
        std::abort();
    QTextStream lines(*input, QIODevice::ReadOnly | QIODevice::Text);
    lines.setEncoding(QStringConverter::Utf8);
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        for (int count : {8, 9}) {
            const auto parsed = ParseMultiInputLine(line, count);
            if (!parsed)
                continue;
            if (parsed->numbers.size() != std::size_t(count) || parsed->model.isEmpty()) {
                std::fprintf(stderr, "a line was taken without its numbers or model\n");
                std::abort();
            }
            for (double v : parsed->numbers)
                if (!std::isfinite(v)) {
                    std::fprintf(stderr, "a line was taken with a number that is not finite\n");
                    std::abort();
                }
        }
    }
    return 0;
}
