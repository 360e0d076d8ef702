// Reading the files of the program directory that the program reads within
// a bound of their own, on files beyond it, built at run time in a
// temporary folder:
//  - property tables (OpenPropertyTables on R134a, whose Satur1.dbf is
//    replaced): the committed table whose header claims 2^31-1 records; one
//    that claims a record more than kMaxPropertyTableRecords in a file that
//    holds them (a hole); one at the bound (read until its first record of
//    the hole) and a table of 20 million records (2 GB, a hole);
//  - pictures (readPictureFile): a PNG of 16 x 16 pixels carrying text
//    chunks up to kMaxProgramPictureBytes (read), a byte more (refused), and
//    100 MB of them (refused).
// Each reports its time, whether the file was read (read = 1) or refused,
// and how much the resident memory of this process grew at its peak
// (grown_MB).
#include "engine/properties/refprops.h"
#include "fixtures/peakmemory.h"
#include "fixtures/pngtexts.h"
#include "fixtures/refpropfixture.h"
#include "fixtures/testenv.h"
#include "shell/programfiles.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

constexpr int R134a = 1;

// A program directory with the tables of R134a, and Satur1.dbf replaced by
// one that claims `records` in a file that holds them (the records past the
// real ones a hole), or by the committed table with a lying header.
struct TableDir {
    QTemporaryDir dir;
    bool ok = false;
    explicit TableDir(std::optional<quint32> records)
    {
        const QString satur = QDir(dir.path()).filePath(QStringLiteral("Satur1.dbf"));
        ok = installRefpropTables(dir.path(), {R134a});
        if (!ok)
            return;
        if (!records) {
            ok = QFile::remove(satur) &&
                 QFile::copy(sourcePath(QStringLiteral("tests/fixtures/refprops/Satur1-lying-count.dbf")), satur);
            return;
        }
        const std::optional<DbfLayout> layout = dbfLayout(satur);
        ok = layout && rewriteDbf(satur, *records, layout->bytesFor(*records));
    }
};

// Opens the tables of R134a in the directory: "read" 1 when they opened,
// 0 when refused; the growth of the peak memory.
void BM_PropertyTable(benchmark::State& state, std::optional<quint32> records)
{
    const TableDir tables(records);
    if (!tables.ok) {
        state.SkipWithError("the tables could not be written");
        return;
    }
    resetPropertyResults();
    propertyResults().TableDir = tables.dir.path();
    bool read = false;
    qint64 grown = 0;
    for (auto _ : state) {
        PeakMemoryGrowth memory;
        QString error;
        read = OpenPropertyTables(R134a, &error);
        grown = qMax(grown, memory.grownMb());
    }
    resetPropertyResults();
    state.counters["read"] = read ? 1 : 0;
    state.counters["grown_MB"] = double(grown);
}
BENCHMARK_CAPTURE(BM_PropertyTable, LyingCount, std::nullopt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PropertyTable, OverTheBound, quint32(kMaxPropertyTableRecords + 1))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PropertyTable, AtTheBound, quint32(kMaxPropertyTableRecords))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PropertyTable, TwentyMillionRecords, quint32(20'000'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Reads a PNG of 16 x 16 pixels that text chunks make `bytes` long:
// "read" 1 when it was read, 0 when refused; the growth of the peak memory.
void BM_Picture(benchmark::State& state, qint64 bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.png"));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG") || !writePngWithTexts(path, png, bytes)) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    bool read = false;
    qint64 grown = 0;
    for (auto _ : state) {
        PeakMemoryGrowth memory;
        read = !readPictureFile(path).isNull();
        grown = qMax(grown, memory.grownMb());
    }
    state.counters["read"] = read ? 1 : 0;
    state.counters["grown_MB"] = double(grown);
}
BENCHMARK_CAPTURE(BM_Picture, AtTheBound, kMaxProgramPictureBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Picture, AByteOver, kMaxProgramPictureBytes + 1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Picture, HundredMB, qint64(100) << 20)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
