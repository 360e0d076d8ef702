// The test-point input "output/multiinput.txt" of the rating form's batch
// runs on any bytes: the bounded read (file and line limits), then each line
// as the runs read it, for the run without and with a speed column. A line
// taken must hold finite numbers and a model name.
#include "fuzz/inputfile.h"
#include "rating/batchruns.h"

#include <QTextStream>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzzInputFile(QStringLiteral("multiinput.txt"), data, size);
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
