// A grid through the tool (CSV to /dev/null) against a loop that only steps
// the model for the same points, and the tool on two workers against one.
// Ends with "grid points / model-only points: R" (goal R >= 0.9) and
// "jobs 2 / jobs 1 points per second: S" (goal S >= 1.8 on 2 cores).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "bench/RatioMain.h"
#include "sim/Grid.h"
#include "sweep/SweepTool.h"

using zandor::GridPoint;
using zandor::ParseSweepOptions;
using zandor::RunSweepTool;
using zandor::TCellCycle;
using zandor::TCycleRecord;
using zandor::TRunSettings;
using zandor::TSweepOptions;

namespace {

// Large enough that starting the workers is lost in the run (about 0.1 s).
const std::vector<std::string> Grid{"--grid", "a=0.01:0.1:0.001", "--grid", "d=50:145:5", "--dt", "0.25"};
constexpr int Points = 91 * 20;

void Tool(benchmark::State& state, const char* jobs)
{
    auto args = Grid;
    args.insert(args.end(), {"--jobs", jobs});
    std::ofstream out("/dev/null");
    std::ostringstream err;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunSweepTool(args, out, err));
    state.SetItemsProcessed(state.iterations() * Points);
}
void BM_GridJobs1(benchmark::State& state) { Tool(state, "1"); }
void BM_GridJobs2(benchmark::State& state) { Tool(state, "2"); }

void BM_ModelOnly(benchmark::State& state)
{
    TSweepOptions o;
    ParseSweepOptions(Grid, o);
    for (auto _ : state)
        for (long long p = 0; p < o.Grid.Points(); ++p) {
            const TRunSettings run = GridPoint(o, o.Grid, p);
            TCellCycle cycle(*run.Cell, run.Params, run.Dt, run.FixedB);
            long resets = 0;
            for (bool wrapped = false; !wrapped;) {
                const TCycleRecord r = cycle.Cycle(run.Current, run.WindowMin, run.WindowMax);
                resets += r.Reset;
                wrapped = r.Wrapped;
            }
            benchmark::DoNotOptimize(resets);
        }
    state.SetItemsProcessed(state.iterations() * Points);
}

BENCHMARK(BM_GridJobs1)->Repetitions(5)->DisplayAggregatesOnly()->UseRealTime();
BENCHMARK(BM_GridJobs2)->Repetitions(5)->DisplayAggregatesOnly()->UseRealTime();
BENCHMARK(BM_ModelOnly)->Repetitions(5)->DisplayAggregatesOnly()->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& m = reporter.Medians;
    if (m["BM_GridJobs1"] > 0 && m["BM_GridJobs2"] > 0 && m["BM_ModelOnly"] > 0) {
        std::printf("grid points / model-only points: %.4f\n", m["BM_ModelOnly"] / m["BM_GridJobs1"]);
        std::printf("jobs 2 / jobs 1 points per second: %.4f\n", m["BM_GridJobs1"] / m["BM_GridJobs2"]);
        std::printf("points per second per core: %.0f\n", Points * 1e9 / m["BM_GridJobs1"]);
    }
    return 0;
}
