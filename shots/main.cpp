// Writes PNG pictures of the strip chart and the current slider, set up as
// the main window sets them, for looking at without a display.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "components/AbVSlider.h"
#include "components/RChart.h"
#include "sim/Neuron.h"
#include "ui/form/uZandorForm.h"

using zandor::TNeuronModel;

namespace {

// Runs the cycle from the neuron's initial state through `sweeps` sweeps and
// stops with the last one complete on the chart (DataCnt at 1001, before the
// cycle that wraps).
QImage ChartAfterSweeps(float current, int sweeps)
{
    TRChart chart;
    DescribeChart(chart);
    chart.CrossHair1().PosX = 1;
    chart.CrossHair2().PosX = 1000;
    TNeuronModel model;
    model.Init();
    for (int s = 0; s < sweeps; ++s) {
        if (s > 0)
            model.Cycle(current, 1, 1000, chart); // the wrap
        while (model.DataCnt <= 1000)
            model.Cycle(current, 1, 1000, chart);
    }
    return chart.Image();
}

QImage SliderAt(float value)
{
    TAbVSlider slider;
    DescribeCurrentSlider(slider);
    slider.SetValue(value);
    return slider.grab().toImage();
}

struct TShot {
    const char* file;
    QImage (*make)(float, int);
    float value;
    int sweeps;
};

const TShot Shots[] = {
    {"chart-70pA-sweep1.png", ChartAfterSweeps, 70, 1},
    {"chart-70pA-sweep2.png", ChartAfterSweeps, 70, 2},
    {"slider-10.png", [](float v, int) { return SliderAt(v); }, 10, 0},
    {"slider-70.png", [](float v, int) { return SliderAt(v); }, 70, 0},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: zandor-shots OUTDIR\n");
        return argc == 2 && QByteArray(argv[1]) == "--help" ? 0 : 2;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "zandor-shots: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const TShot& shot : Shots) {
        const QString path = dir.filePath(shot.file);
        if (!shot.make(shot.value, shot.sweeps).save(path)) {
            std::fprintf(stderr, "zandor-shots: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
