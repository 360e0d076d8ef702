// The rating form and the performance table window as the user drives them,
// offscreen on a copy of the demonstration program directory:
//   - BM_CalculateClick: a click of the rating form's Calculate, warm, from
//     the click until the event loop has shown the last result;
//   - BM_TableFullRange: the table window's Calculate with the full-range
//     table (the envelope's box in steps of 5, up to 10 x 10 points, and the
//     table polynomials), until the window has shown it;
//   - BM_TablePerPoint21x11: the window's per-point steps (the point written
//     into the rating form's entries, the envelope test, the rating, the
//     cells) over 21 evaporating by 11 condensing temperatures of the
//     envelope's box, run as the window's Calculate runs its table: the
//     rating form's entries kept and put back, its chart in one batch, the
//     grid in 7 x 3 pieces through the window's BuildPerformanceTable.
// The demonstration directory is the one the tests build: run
// `ctest -R demo_progdir_build` once before this program.
//
// One iteration is one call of clickAndShow or perPointSteps, so callgrind
// counts the instructions of exactly the timed part, for example
//   valgrind --tool=callgrind --toggle-collect='*clickAndShow*'
//            bench_forms --benchmark_filter='Click/series:4$'
// (instructions per iteration: the inclusive count over the calls).
#include "../tests/rating/performanceform_fixture.h"

#include "bench/windowbench.h"
#include "rating/clrgrid.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using perftest::Form;

// A click of `button` until the event loop has shown what it changed.
[[gnu::noinline]] void clickAndShow(QPushButton* button)
{
    button->click();
    QCoreApplication::processEvents();
}

std::string seriesLabel(int serialNo)
{
    return "series " + std::to_string(serialNo) + ", group " + std::to_string(serialTypeOf(serialNo));
}

// The rating form of a series, shown and rated once; nullptr (with the
// reason given to the benchmark) when it cannot rate.
std::unique_ptr<Form> ratedForm(benchmark::State& state, int serialNo)
{
    if (perftest::demoDir().isEmpty()) {
        state.SkipWithError("no demonstration program directory (run ctest -R demo_progdir_build first)");
        return nullptr;
    }
    auto w = std::make_unique<Form>(serialNo);
    w->calculate();
    if (w->results()[1].isEmpty()) {
        state.SkipWithError(
            ("no rating of series " + std::to_string(serialNo) + ": " + w->f->lastCalculate().message.toStdString())
                .c_str());
        return nullptr;
    }
    return w;
}

void BM_CalculateClick(benchmark::State& state)
{
    const int serialNo = static_cast<int>(state.range(0));
    const std::unique_ptr<Form> w = ratedForm(state, serialNo);
    if (!w)
        return;
    QPushButton* calculate = w->button("bnCalculate");
    if (!calculate->isEnabled()) {
        state.SkipWithError("Calculate is disabled at the series' default point");
        return;
    }
    for (auto _ : state) {
        clickAndShow(calculate);
        w->messages.clear();
    }
    benchmark::DoNotOptimize(w->results());
    state.SetLabel(seriesLabel(serialNo));
}

// Screw series of each group, the stored-polynomial groups (10, 12, 13,
// 15) and the guide-vane family (3, 33, 34, 35).
BENCHMARK(BM_CalculateClick)
    ->ArgName("series")
    ->Arg(4)
    ->Arg(21)
    ->Arg(41)
    ->Arg(51)
    ->Arg(81)
    ->Arg(91)
    ->Arg(101)
    ->Arg(121)
    ->Arg(131)
    ->Arg(141)
    ->Arg(151)
    ->Arg(31)
    ->Arg(331)
    ->Arg(341)
    ->Arg(351)
    ->Unit(benchmark::kMicrosecond);

// The rating form of a series with its table window open (the window opened
// as the Tables button opens it, also where the series' form keeps that
// button disabled); `fullRange` picks the full-range table.
struct TableSetup {
    std::unique_ptr<Form> w;
    QPointer<TfrmTable> t;
    TableSetup(benchmark::State& state, int serialNo, bool fullRange)
    {
        w = ratedForm(state, serialNo);
        if (!w)
            return;
        appState().InformRec.FullRangeTableOption = fullRange ? 1 : 0;
        w->f->bnTableClick();
        Form::settle();
        t = frmTable();
        if (!t)
            state.SkipWithError("the table window did not open");
    }
    ~TableSetup()
    {
        if (t)
            delete t.data();
        appState().InformRec.FullRangeTableOption = 0;
    }
    TableSetup(const TableSetup&) = delete;
    TableSetup& operator=(const TableSetup&) = delete;
    int filledCells() const
    {
        auto* grid = t->component<TColorStringGrid>(QStringLiteral("grdTable"));
        int n = 0;
        for (int r = 0; r < grid->RowCount(); ++r)
            for (int c = 2; c < grid->ColCount(); ++c)
                n += grid->Cells(c, r).isEmpty() || grid->Cells(c, r) == QLatin1String("- -") ? 0 : 1;
        return n;
    }
};

void BM_TableFullRange(benchmark::State& state)
{
    const int serialNo = static_cast<int>(state.range(0));
    TableSetup setup(state, serialNo, true);
    if (!setup.t)
        return;
    QPushButton* calculate = setup.t->component<QPushButton>(QStringLiteral("bnCalculate"));
    for (auto _ : state) {
        clickAndShow(calculate);
        setup.w->messages.clear();
    }
    state.counters["cells"] = setup.filledCells();
    state.SetLabel(seriesLabel(serialNo));
}

// The window's per-point steps over the grid te x tc, in pieces of 7 x 3
// through its BuildPerformanceTable, run as its Calculate runs a build (the
// rating form's entries kept and put back, the chart in one batch), until
// the event loop has shown the result; the cells written, summed over the
// pieces.
[[gnu::noinline]] int perPointSteps(TfrmTable* t, TfrmPerformance* f, const std::vector<QString>& te,
                                    const std::vector<QString>& tc, const std::function<int()>& filledCells)
{
    QPushButton* sender = t->component<QPushButton>(QStringLiteral("bnCalculate"));
    auto edit = [t](const char* stem, size_t i) {
        return t->component<QLineEdit>(QString::fromLatin1(stem) + QString::number(i));
    };
    int cells = 0;
    const RatingFormEntries entries(*f);
    ratingState().TableRunActive = 1;
    f->beginChartBatch();
    for (size_t r0 = 0; r0 < tc.size(); r0 += 3) {
        for (size_t j = 0; j < 3; ++j)
            edit("edtTC_", j + 1)->setText(r0 + j < tc.size() ? tc[r0 + j] : QString());
        for (size_t c0 = 0; c0 < te.size(); c0 += 7) {
            for (size_t i = 0; i < 7; ++i)
                edit("edtTE_", i + 1)->setText(te[c0 + i]);
            t->BuildPerformanceTable(sender);
            cells += filledCells();
        }
    }
    f->finishPointRun();
    f->endChartBatch();
    entries.restore(*f, sender);
    ratingState().TableRunActive = 0;
    QCoreApplication::processEvents();
    return cells;
}

void BM_TablePerPoint21x11(benchmark::State& state)
{
    const int serialNo = static_cast<int>(state.range(0));
    TableSetup setup(state, serialNo, false);
    if (!setup.t)
        return;
    // The envelope's box of the rating form (°C), 21 x 11 points over it.
    const RatingState& s = ratingState();
    const double te0 = s.RangeTEMin, te1 = s.RangeTEMax, tc0 = s.RangeTCMin, tc1 = s.RangeTCMax;
    if (!(te0 < te1 && tc0 < tc1)) {
        state.SkipWithError("the series shows no envelope box");
        return;
    }
    std::vector<QString> te, tc;
    for (int c = 0; c < 21; ++c)
        te.push_back(FloatToStr(te0 + (te1 - te0) * c / 20));
    for (int r = 0; r < 11; ++r)
        tc.push_back(FloatToStr(tc0 + (tc1 - tc0) * r / 10));
    int cells = 0;
    for (auto _ : state) {
        cells = perPointSteps(setup.t, setup.w->f, te, tc, [&setup] { return setup.filledCells(); });
        setup.w->messages.clear();
    }
    state.counters["cells"] = cells;
    state.SetLabel(seriesLabel(serialNo));
}

// Fixed speed, screw with liquid injection, inverter screws, the stored-
// polynomial groups 10 and 13 (tables of group 13 open from the window
// even though its form offers none) and the guide-vane family.
void tableSeries(benchmark::internal::Benchmark* b)
{
    b->ArgName("series");
    for (int serialNo : {4, 21, 41, 51, 91, 101, 131, 31, 341})
        b->Arg(serialNo);
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_TableFullRange)->Apply(tableSeries);
BENCHMARK(BM_TablePerPoint21x11)->Apply(tableSeries);

}  // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv, {}, [] { DMAllData().CloseAll(); });
}
