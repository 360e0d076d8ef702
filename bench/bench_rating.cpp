// Time of one complete rating (Calculate: inputs, fits or stored
// polynomials, the calculation, the checks and the formatting) for one series
// of each series group, and of a whole performance table of 21 x 11 points
// rated the way the table window rates them, on a fixture made of the
// demonstration tables.
#include "../tests/engine/test_calculate_support.h"
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/data/datamodule.h"
#include "engine/fitting/fitpoints.h"
#include "engine/point/rangetest.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "engine/run/calculate.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/fixturedb.h"
#include "fixtures/refpropfixture.h"

#include "demotables.h"

#include <QSqlDatabase>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The demonstration tables, opened once for every benchmark and closed by
// main before the program's statics go (Qt SQL's own globals are gone by the
// time a static fixture would be destroyed).
std::unique_ptr<FixtureDb>& fixture()
{
    // (The data module and Qt's connection registry first, so that they
    // outlive the fixture, which closes the data module when destroyed at
    // exit.)
    [[maybe_unused]] static const QStringList connections = QSqlDatabase::connectionNames();
    [[maybe_unused]] static TDMAllData* const module = &DMAllData();
    static std::unique_ptr<FixtureDb> db;
    return db;
}

bool openFixture()
{
    static bool opened = false;
    std::unique_ptr<FixtureDb>& db = fixture();
    if (db)
        return opened;
    db = std::make_unique<FixtureDb>();
    addDemonstrationTables(*db);
    opened = db->open();
    return opened;
}

// Opens the fixture and chooses the series on `form`; false with the reason
// given to the benchmark.
bool prepareSeries(benchmark::State& state, FakeRatingForm& form, int serialNo)
{
    if (!openFixture()) {
        state.SkipWithError("fixture tables not built");
        return false;
    }
    const QString tables = refpropTablesDir({1, 2, 3, 4, 6, 7, 9, 13, 17});
    if (tables.isEmpty()) {
        state.SkipWithError("property tables not built");
        return false;
    }
    const QString dir = appState().AppDir;
    resetAppState();
    appState().AppDir = dir;
    resetRatingState();
    resetPropertyResults();
    propertyResults().TableDir = tables;

    QString error;
    if (!calctest::selectSeries(form, serialNo, calctest::defaultRefrigerantIndex(serialNo),
                                serialTypeOf(serialNo) == 10, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return false;
    }
    return true;
}

void BM_Calculate(benchmark::State& state)
{
    const int serialNo = static_cast<int>(state.range(0));
    FakeRatingForm form;
    if (!prepareSeries(state, form, serialNo))
        return;
    // The form keeps every caption written; the record of the writes is for
    // tests only.
    form.recordWrites = false;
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

// The rated speeds of a series group as the speed fits and the data
// envelope read them (the distinct speeds of the group's rating points; a
// point that names a damaged speed is looked up only when one is met), read
// anew each time: the tables' generation is advanced, so no result kept
// from before serves.
void BM_RatedSpeeds(benchmark::State& state)
{
    const int group = static_cast<int>(state.range(0));
    if (!openFixture()) {
        state.SkipWithError("fixture tables not built");
        return;
    }
    TQuery& q = DMAllData().Query1;
    size_t speeds = 0;
    for (auto _ : state) {
        AdvanceTablesGeneration();
        speeds = RatedSpeeds(q, group).size();
        benchmark::DoNotOptimize(speeds);
    }
    state.counters["speeds"] = static_cast<double>(speeds);
}

// The frequency screws (4), the guide vanes (3) and the variable-speed
// guide vanes (34).
BENCHMARK(BM_RatedSpeeds)->ArgName("group")->Arg(4)->Arg(3)->Arg(34)->Unit(benchmark::kMicrosecond);

// A performance table of 21 evaporating by 11 condensing temperatures over
// the series' envelope box, rated as the table window rates its grid: one
// ordinary rating first, then every point in table mode (the point written
// into EditTE / EditTC, the envelope test, the rating); points outside the
// envelope are skipped as the table marks them.
void BM_Table21x11(benchmark::State& state)
{
    const int serialNo = static_cast<int>(state.range(0));
    FakeRatingForm form;
    if (!prepareSeries(state, form, serialNo))
        return;
    form.recordWrites = false;
    MessageCapture messages;
    RatingState& s = ratingState();
    const int group = appState().Serial_Type;
    const bool kj = isKJGroup(group);
    int rated = 0, inside = 0;
    for (auto _ : state) {
        s.TableMode = false;
        s.SilentMode = 1;
        // Calculate reads the inputs again and reports a refusal itself.
        (void)ReadPerformanceInputs();
        const CalculateResult first = Calculate();
        if (!first.formatted) {
            state.SkipWithError(("rating refused: " + first.message.toStdString()).c_str());
            break;
        }
        s.TableMode = true;
        s.TableRunActive = 1;
        // The box of the series' application-range polygon (a fixed box
        // where the series has none).
        InApplicationRange(1, s.WorkTE, s.WorkTC);
        const SelectionLimits box = selectionLimits();
        const bool hasBox = box.SelTEMin < box.SelTEMax && box.SelTCMin < box.SelTCMax;
        const double te0 = hasBox ? box.SelTEMin : -25, te1 = hasBox ? box.SelTEMax : 15;
        const double tc0 = hasBox ? box.SelTCMin : 20, tc1 = hasBox ? box.SelTCMax : 60;
        rated = inside = 0;
        for (int r = 0; r < 11; ++r) {
            for (int c = 0; c < 21; ++c) {
                const double te = te0 + (te1 - te0) * c / 20;
                const double tc = tc0 + (tc1 - tc0) * r / 10;
                s.WorkTE = te;
                s.WorkTC = tc;
                form.EditTE = FormatFloat(QStringLiteral("0.0"), te);
                form.EditTC = FormatFloat(QStringLiteral("0.0"), tc);
                const bool in = kj ? IsInsideDataEnvelope(s.CurRPM, te, tc) : InApplicationRange(1, te, tc);
                if (!in)
                    continue;
                ++inside;
                for (QString& t : s.TableCellResults)
                    t.clear();
                if (Calculate().completed)
                    ++rated;
                benchmark::DoNotOptimize(s.TableCellResults);
            }
        }
        s.TableMode = false;
        s.TableRunActive = 0;
        form.calls.clear();
    }
    state.counters["inside"] = inside;
    state.counters["rated"] = rated;
    state.SetLabel("series " + std::to_string(serialNo) + ", group " + std::to_string(serialTypeOf(serialNo)));
}

// Fixed speed (group 0), inverter (groups 4 and 5), stored polynomials
// (groups 10 and 13) and guide vanes (groups 3 and 34).
BENCHMARK(BM_Table21x11)
    ->ArgName("series")
    ->Arg(4)
    ->Arg(41)
    ->Arg(51)
    ->Arg(101)
    ->Arg(131)
    ->Arg(31)
    ->Arg(341)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture().reset();
    return 0;
}
