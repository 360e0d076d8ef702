// Time per call of the property lookups on the real tables of R134a (1) and
// R407C (4). Each iteration looks up one of a fixed set of points spread over
// the rating range, so the searches do not always hit the same rows.
#include "engine/properties/refprops.h"
#include "fixtures/refpropfixture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

bool open(benchmark::State& state, int n)
{
    if (!openRefpropTables(n)) {
        state.SkipWithError("property tables not built");
        return false;
    }
    return true;
}

// Evaporating and condensing points: (pressure, temperature, entropy).
struct Point {
    double P, T, S;
};

std::vector<Point> points(int n)
{
    std::vector<Point> pts;
    PropertyResults& r = propertyResults();
    for (double te = -40; te <= 60; te += 3.7) {
        CalcSaturationByT(te);
        const double p = r.SatByT.ABSPRESS2;
        CalcStatePT(p, te + 8);
        pts.push_back({p, te + 8, r.StatePT.S});
    }
    return pts;
}

void BM_CalcSaturationByT(benchmark::State& state)
{
    if (!open(state, int(state.range(0))))
        return;
    double t = -40;
    for (auto _ : state) {
        CalcSaturationByT(t);
        benchmark::DoNotOptimize(propertyResults().SatByT);
        t = t > 60 ? -40 : t + 1.37;
    }
}

void BM_CalcSaturationByP(benchmark::State& state)
{
    if (!open(state, int(state.range(0))))
        return;
    double p = 0.5;
    for (auto _ : state) {
        CalcSaturationByP(p);
        benchmark::DoNotOptimize(propertyResults().SatByP);
        p = p > 25 ? 0.5 : p + 0.613;
    }
}

void BM_CalcStatePT_Superheated(benchmark::State& state)
{
    if (!open(state, int(state.range(0))))
        return;
    const std::vector<Point> pts = points(int(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        const Point& p = pts[i++ % pts.size()];
        CalcStatePT(p.P, p.T + 0.3);
        benchmark::DoNotOptimize(propertyResults().StatePT);
    }
}

void BM_CalcStatePT_Subcooled(benchmark::State& state)
{
    if (!open(state, int(state.range(0))))
        return;
    const std::vector<Point> pts = points(int(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        const Point& p = pts[i++ % pts.size()];
        CalcStatePT(p.P, p.T - 25.3);
        benchmark::DoNotOptimize(propertyResults().StatePT);
    }
}

void BM_CalcStatePS(benchmark::State& state)
{
    if (!open(state, int(state.range(0))))
        return;
    const std::vector<Point> pts = points(int(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        const Point& p = pts[i++ % pts.size()];
        CalcStatePS(p.P * 3.1, p.S);  // isentropic compression end point
        benchmark::DoNotOptimize(propertyResults().StatePS);
    }
}

// Opening tables read before (the refrigerant change of the rating form).
void BM_OpenPropertyTables_Cached(benchmark::State& state)
{
    if (!open(state, int(state.range(0))))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenPropertyTables(int(state.range(0))));
}

}  // namespace

BENCHMARK(BM_CalcSaturationByT)->Arg(1)->Arg(4);
BENCHMARK(BM_CalcSaturationByP)->Arg(1)->Arg(4);
BENCHMARK(BM_CalcStatePT_Superheated)->Arg(1)->Arg(4);
BENCHMARK(BM_CalcStatePT_Subcooled)->Arg(1)->Arg(4);
BENCHMARK(BM_CalcStatePS)->Arg(1)->Arg(4);
BENCHMARK(BM_OpenPropertyTables_Cached)->Arg(1)->Arg(4);
