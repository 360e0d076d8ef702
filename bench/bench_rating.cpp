// Time of one complete rating (Calculate: inputs, fits or stored
// polynomials, the calculation, the checks and the formatting) for one series
// of each series group, on a fixture made of the demonstration tables.
#include "engine/appstate.h"
#include "engine/calculate.h"
#include "engine/datamodule.h"
#include "engine/messages.h"
#include "engine/ratingstate.h"
#include "engine/refprops.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/fixturedb.h"
#include "fixtures/refpropfixture.h"
#include "../tests/engine/test_calculate_support.h"

#include "demotables.h"

#include <QSqlDatabase>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The demonstration tables, opened once for every benchmark.
bool openFixture()
{
    // (The data module and Qt's connection registry first, so that they
    // outlive the fixture, which closes the data module when destroyed at
    // exit.)
    [[maybe_unused]] static const QStringList connections = QSqlDatabase::connectionNames();
    [[maybe_unused]] static TDMAllData* const module = &DMAllData();
    static std::unique_ptr<FixtureDb> db;
    static bool opened = false;
    if (db)
        return opened;
    db = std::make_unique<FixtureDb>();
    addDemonstrationTables(*db);
    opened = db->open();
    return opened;
}

void BM_Calculate(benchmark::State& state)
{
    const int serialNo = static_cast<int>(state.range(0));
    if (!openFixture()) {
        state.SkipWithError("fixture tables not built");
        return;
    }
    const QString tables = refpropTablesDir({1, 2, 3, 4, 6, 7, 9, 13, 17});
    if (tables.isEmpty()) {
        state.SkipWithError("property tables not built");
        return;
    }
    const QString dir = appState().AppDir;
    resetAppState();
    appState().AppDir = dir;
    resetRatingState();
    resetPropertyResults();
    propertyResults().TableDir = tables;

    FakeRatingForm form;
    QString error;
    if (!calctest::selectSeries(form, serialNo, calctest::defaultRefrigerantIndex(serialNo),
                                serialTypeOf(serialNo) == 10, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    MessageCapture messages;
    for (auto _ : state) {
        const CalculateResult r = Calculate();
        if (!r.formatted) {
            state.SkipWithError(("rating refused: " + r.message.toStdString()).c_str());
            break;
        }
        form.calls.clear();
        benchmark::DoNotOptimize(ratingState().ResultTexts);
    }
    state.SetLabel("series " + std::to_string(serialNo) + ", group " + std::to_string(serialTypeOf(serialNo)));
}

// One series per group: 0, 2 (plain and economizer road), 3, 33, 34, 35, 4,
// 5, 8, 9, 10 (fixed and variable speed), 12, 13, 14, 15.
BENCHMARK(BM_Calculate)
    ->ArgName("series")
    ->Arg(4)
    ->Arg(21)
    ->Arg(22)
    ->Arg(31)
    ->Arg(331)
    ->Arg(341)
    ->Arg(351)
    ->Arg(41)
    ->Arg(51)
    ->Arg(81)
    ->Arg(91)
    ->Arg(101)
    ->Arg(105)
    ->Arg(121)
    ->Arg(131)
    ->Arg(141)
    ->Arg(151)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
