// Prints the main window's numbers from its form description as shell
// assignments, for the scripts that drive the real program: eval "$(zandor-form)".
// Rectangles are client rectangles: left top width height.
#include <cstdio>

#include <QApplication>

#include "components/ChartGeometry.h"
#include "components/RChart.h"
#include "controls/MkRangeSlider.h"
#include "ui/form/uZandorForm.h"

namespace {
void Print(const char* name, QRect r)
{
    std::printf("%s=\"%d %d %d %d\"\n", name, r.left(), r.top(), r.width(), r.height());
}
} // namespace

int main(int argc, char** argv)
{
    using namespace ZandorForm;
    const QPoint panel = Panel.topLeft();
    std::printf("CLIENT_W=%d\nCLIENT_H=%d\n", ClientWidth, ClientHeight);
    Print("BTN_START", BtnStart.translated(panel));
    Print("BTN_STOP", BtnStop.translated(panel));
    Print("BTN_RESUME", BtnResume.translated(panel));
    Print("CHART", Chart);
    // Inside the chart's frame.
    Print("DATA_AREA", ChartDataArea(Chart.size(), ChartMargins).translated(Chart.topLeft()).adjusted(1, 1, -1, -1));
    const QRect range = RangeSlider.translated(panel);
    std::printf("RNG_LEFT=%d\nRNG_TOP=%d\n", range.left(), range.top());
    Print("RANGE_SLIDER", range);
    Print("CURRENT_SLIDER", CurrentSlider);

    // Where values stand, from the controls as the form describes them: the
    // client x of a thumb's tip at the stimulus window's ends 1 and 1000 and
    // the y of the thumbs' middle; the client x of the markers at 0 and 1000 ms.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The output is shell code: Qt's notes (QStandardPaths and the like) stay out.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "zandor-form: %s\n", qPrintable(text));
    });
    QApplication application(argc, argv);
    TmkRangeSlider slider;
    DescribeRangeSlider(slider);
    const auto thumb = [&](int value) {
        return range.topLeft() + QPoint(ThumbAnchor(slider.RullerRect(), slider.ValueToPix(value), rsHorizontal).x, 0);
    };
    const TPoint tip = ThumbAnchor(slider.RullerRect(), 0, rsHorizontal);
    std::printf("RNG_THUMB_X=\"%d %d\"\nRNG_THUMB_Y=%d\n", thumb(slider.Min()).x(), thumb(slider.Max()).x(),
                range.top() + tip.y - slider.MinThumb().Origin().y + slider.MinThumb().Height() / 2);
    TRChart chart;
    DescribeChart(chart);
    const TAxisMap x = XAxisMap(chart.Scale1X(), ChartDataArea(Chart.size(), ChartMargins).translated(Chart.topLeft()));
    std::printf("MARKER_X=\"%d %d\"\n", x.ToPixel(0), x.ToPixel(1000));
    return 0;
}
