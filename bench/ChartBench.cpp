#include <benchmark/benchmark.h>

#include "components/RChart.h"
#include "sim/Neuron.h"
#include "ui/form/uZandorForm.h"
#include "bench/RatioMain.h"

using zandor::TNeuronModel;

namespace {

// One timer tick as the window runs it: four items, then ShowGraf drawing
// into the chart's image. The chart holds the 70 pA sweep as it goes,
// wraps included.
void BM_ChartTick(benchmark::State& state)
{
    TRChart chart;
    DescribeChart(chart);
    TNeuronModel model;
    model.Init();
    while (model.DataCnt < 500)
        model.Cycle(70, 1, 1000, chart);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.Cycle(70, 1, 1000, chart));
}
BENCHMARK(BM_ChartTick)->Repetitions(10)->DisplayAggregatesOnly();

// Drawing a whole 70 pA sweep (4,004 items) from nothing.
void BM_ChartFullRedraw(benchmark::State& state)
{
    TRChart chart;
    DescribeChart(chart);
    TNeuronModel model;
    model.Init();
    while (model.DataCnt <= 1000)
        model.Cycle(70, 1, 1000, chart);
    for (auto _ : state)
        benchmark::DoNotOptimize(chart.RenderFromScratch());
}
BENCHMARK(BM_ChartFullRedraw)->Repetitions(10)->DisplayAggregatesOnly();

} // namespace

int main(int argc, char** argv)
{
    return RunRatioBenchmarks(argc, argv, "BM_ChartTick", "BM_ChartFullRedraw", "tick / full redraw");
}
