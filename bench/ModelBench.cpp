#include <benchmark/benchmark.h>

#include "sim/Neuron.h"

using zandor::TNeuronModel;
using zandor::TNullChart;

namespace {
// Baseline: the cycle's own cost, with a chart that does nothing.
void BM_Cycle(benchmark::State& state)
{
    TNeuronModel model;
    model.Init();
    TNullChart chart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.Cycle(70, 1, 1000, chart));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Cycle);
} // namespace

BENCHMARK_MAIN();
