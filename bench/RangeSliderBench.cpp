// The main window's 468 x 32 range slider: a full repaint against the
// thumb-only redraw that dragging or an arrow key causes. Ends with
//   thumb redraw / full paint: R
// the ratio of the two medians of this run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "controls/MkRangeSlider.h"

namespace {
struct MainWindowSlider {
    QWidget panel;
    TmkRangeSlider* s;
    MainWindowSlider()
    {
        panel.resize(560, 60);
        s = new TmkRangeSlider(&panel);
        s->SetBounds(40, 9, 468, 32);
        ReadStoredForm(*s, [](TmkRangeSlider& c) {
            c.SetMin(1);
            c.SetMax(1000);
            c.SetMinPosition(50);
            c.SetMaxPosition(950);
            c.SetFrequency(10);
            c.SetTickStyle(rsTopLeft);
        });
        panel.show();
        s->Refresh();
    }
};

void BM_FullPaint(benchmark::State& state)
{
    MainWindowSlider w;
    for (auto _ : state)
        w.s->Refresh();
}

void BM_ThumbRedraw(benchmark::State& state)
{
    MainWindowSlider w;
    int i = 0;
    for (auto _ : state)
        w.s->SetMinPosition(++i % 2 ? 60 : 50);
}

BENCHMARK(BM_FullPaint)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_ThumbRedraw)->Repetitions(15)->ReportAggregatesOnly(true);

class MedianReporter : public benchmark::ConsoleReporter {
public:
    // No colours: the last line is read by scripts.
    MedianReporter() : ConsoleReporter(OO_None) {}
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto full = reporter.medians.find("BM_FullPaint"), thumb = reporter.medians.find("BM_ThumbRedraw");
    if (full != reporter.medians.end() && thumb != reporter.medians.end() && full->second > 0)
        std::printf("thumb redraw / full paint: %.3f\n", thumb->second / full->second);
    return 0;
}
