#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "components/RChart.h"
#include "model/Neuron.h"
#include "ui/main/uZandorForm.h"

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

// Keeps the median of each benchmark for the closing ratio.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the closing ratio is read by scripts.
    TMedianReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> Medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                Medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tick = reporter.Medians["BM_ChartTick"], full = reporter.Medians["BM_ChartFullRedraw"];
    if (tick > 0 && full > 0)
        std::printf("tick / full redraw: %.4f\n", tick / full);
    benchmark::Shutdown();
    return 0;
}
