// Reading .xls workbooks through the program's read path (ExcelWorkbook::load:
// the reader program in its child process, then its output parsed into the
// workbook), as the imports of data maintenance read them, on the two kinds
// of workbook that lie beyond the limits of shell/workbook/xlslimits.h and
// one within them:
//  - the rating points beside a sheet of 30,000 cells that all show one
//    shared text of 8,000 characters (a file of 460 KB);
//  - the points in a sheet filled to its last row and column with the
//    number 1 (16.7 million cells, a file of about 100 MB);
//  - a file just under the file limit: 65,536 rows of 160 cells of 1 (10.5
//    million cells in 63 MB), which the parser reads whole before the
//    reader counts its cells and refuses it: the longest a refusal takes;
//  - a sheet of a million number cells, and one of a million cells that
//    show the same text of 33 characters (32 MB of texts), the most the
//    limits let through.
// Each reports its time, whether the workbook was read (read = 1) or
// refused, and how much the resident memory of this process grew at its
// peak (grown_MB; the reader's own memory is not counted).
#include "fixtures/peakmemory.h"
#include "fixtures/xlsbook.h"
#include "shell/workbook/excelworkbook.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QList<XlsFixturePoint> points()
{
    QList<XlsFixturePoint> p;
    for (int i = 0; i < 241; ++i)
        p.append(
            {i % 2 ? QStringLiteral("R22") : QStringLiteral("R134a"), -10.0 + 0.25 * i, 40.0, 2950.0, 100.0 + i, 30.0});
    return p;
}

// The workbooks, written once into a temporary folder.
struct Workbooks {
    QTemporaryDir dir;
    QString sharedText, fullSheet, largestFile, millionCells, millionTexts;
    Workbooks()
        : sharedText(dir.filePath(QStringLiteral("shared-text.xls"))),
          fullSheet(dir.filePath(QStringLiteral("full-sheet.xls"))),
          largestFile(dir.filePath(QStringLiteral("largest-file.xls"))),
          millionCells(dir.filePath(QStringLiteral("million-cells.xls"))),
          millionTexts(dir.filePath(QStringLiteral("million-texts.xls")))
    {
        QFile f(sharedText);
        if (f.open(QIODevice::WriteOnly))
            f.write(xlsPointsBesideASharedText(points()));
        f.close();
        writeXlsPointsInAFullSheet(fullSheet, points());
        XlsFixtureBook largest({QStringLiteral("Sheet1")}, {});
        largest.beginSheet(65536, 160);
        for (int r = 1; r <= 65536; ++r)
            largest.integers(r, 1, 160, 1);
        largest.write(largestFile);
        XlsFixtureBook book({QStringLiteral("Sheet1")}, {});
        book.beginSheet(65536, 16);
        // 65,536 rows of 15 cells, and a 16th in the first 16,959 rows: with
        // the sheet, a million.
        for (int r = 1; r <= 65536; ++r)
            book.integers(r, 1, r <= 16959 ? 16 : 15, r);
        book.write(millionCells);
        // 999,998 cells, the shared string and the sheet.
        XlsFixtureBook texts({QStringLiteral("Sheet1")}, {QString(33, QLatin1Char('T'))});
        texts.beginSheet(65536, 16);
        for (int n = 0; n < 999998; ++n)
            texts.sharedText(n / 16 + 1, n % 16 + 1, 0);
        texts.write(millionTexts);
    }
};

Workbooks& workbooks()
{
    static Workbooks w;
    return w;
}

// Reads one of the workbooks as the imports do (ExcelWorkbook::load):
// "read" 1 when it was read, 0 when refused; the growth of the peak memory.
void BM_Xls(benchmark::State& state, QString Workbooks::*which)
{
    const QString path = workbooks().*which;
    bool read = false;
    qint64 grown = 0;
    for (auto _ : state) {
        PeakMemoryGrowth memory;
        QString error;
        {
            const auto wb = ExcelWorkbook::load(path, &error);
            read = wb.has_value();
        }
        grown = qMax(grown, memory.grownMb());
    }
    state.counters["read"] = read ? 1 : 0;
    state.counters["grown_MB"] = double(grown);
}
BENCHMARK_CAPTURE(BM_Xls, PointsBesideASharedText, &Workbooks::sharedText)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Xls, PointsInAFullSheet, &Workbooks::fullSheet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Xls, LargestFile, &Workbooks::largestFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Xls, MillionCells, &Workbooks::millionCells)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Xls, MillionTexts, &Workbooks::millionTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
