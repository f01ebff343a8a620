// The sweep tool's rows per second against the output limit: the same rows,
// computed beforehand, only formatted and written with the fastest formatter
// found (std::to_chars; snprintf is several times slower). Both write to
// /dev/null through the same stream. Ends with
// "sweep rows / printf-only rows: R"; the goal is R >= 0.8.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "bench/RatioMain.h"
#include "csv/CsvWriter.h"
#include "sweep/SweepTool.h"

using zandor::TCellCycle;
using zandor::TCsvWriter;
using zandor::TCycleRecord;
using zandor::TSweepOptions;
using zandor::WriteSweepCsv;

namespace {

constexpr int Sweeps = 20;

std::vector<TCycleRecord> Rows(const TSweepOptions& o)
{
    std::vector<TCycleRecord> rows;
    TCellCycle cycle(*o.Cell, o.Params, o.Dt, o.FixedB);
    for (int sweep = 1; sweep <= o.Sweeps;) {
        rows.push_back(cycle.Cycle(o.Current, o.WindowMin, o.WindowMax));
        sweep += rows.back().Wrapped ? 1 : 0;
    }
    return rows;
}

TSweepOptions Options()
{
    TSweepOptions o;
    o.Sweeps = Sweeps;
    return o;
}

void BM_SweepRows(benchmark::State& state)
{
    const TSweepOptions o = Options();
    std::ofstream out("/dev/null");
    std::ostringstream err;
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteSweepCsv(o, out, err));
    state.SetItemsProcessed(state.iterations() * Sweeps * 1002);
}
BENCHMARK(BM_SweepRows)->Repetitions(10)->DisplayAggregatesOnly();

void BM_FormatOnlyRows(benchmark::State& state)
{
    const std::vector<TCycleRecord> rows = Rows(Options());
    std::ofstream out("/dev/null");
    for (auto _ : state) {
        TCsvWriter w(out, 1 << 18);
        w.Text("sweep,DataCnt,I,level,LastV,NextV,NextU,reset\n");
        int sweep = 1;
        for (const TCycleRecord& r : rows) {
            sweep += r.DataCnt == 0 && &r != rows.data() ? 1 : 0;
            w.Int(sweep).Char(',').G17(r.DataCnt).Char(',').G9(r.I).Char(',').G9(r.Level).Char(',');
            w.G9(r.LastV).Char(',').G9(r.NextV).Char(',').G9(r.NextU).Char(',').Char(r.Reset ? '1' : '0').Char('\n');
            w.EndRow();
        }
        benchmark::DoNotOptimize(w.Flush());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rows.size()));
}
BENCHMARK(BM_FormatOnlyRows)->Repetitions(10)->DisplayAggregatesOnly();

} // namespace

int main(int argc, char** argv)
{
    // Repetitions of the two interleaved: on a shared machine a burst of
    // load then falls on both sides alike.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int n = int(args.size());
    args.push_back(nullptr);
    return RunRatioBenchmarks(n, args.data(), "BM_FormatOnlyRows", "BM_SweepRows", "sweep rows / printf-only rows");
}
