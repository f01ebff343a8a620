#include <benchmark/benchmark.h>

#include "model/Neuron.h"

namespace {
class TNullChart final : public TSimChart {
public:
    void SetDataColor(TColor) override {}
    void SetLineWidth(int) override {}
    void MoveTo(double, double) override {}
    void DrawTo(double, double) override {}
    void ClearGraf() override {}
    void ShowGraf() override {}
};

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
