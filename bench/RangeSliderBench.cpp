// The main window's 468 x 32 range slider: a full repaint against the
// thumb-only redraw that dragging or an arrow key causes. Ends with
//   thumb redraw / full paint: R
// the ratio of the two medians of this run.
#include <benchmark/benchmark.h>

#include <QWidget>

#include "controls/MkRangeSlider.h"
#include "bench/RatioMain.h"
#include "ui/form/uZandorForm.h"

namespace {
struct MainWindowSlider {
    QWidget panel;
    TmkRangeSlider* s;
    MainWindowSlider()
    {
        panel.resize(ZandorForm::Panel.size());
        s = new TmkRangeSlider(&panel);
        DescribeRangeSlider(*s);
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

} // namespace

int main(int argc, char** argv)
{
    return RunRatioBenchmarks(argc, argv, "BM_ThumbRedraw", "BM_FullPaint", "thumb redraw / full paint");
}
