// Prints the main window's numbers from its form description as shell
// assignments, for the scripts that drive the real program: eval "$(zandor-form)".
// Rectangles are client rectangles: left top width height.
#include <cstdio>

#include "components/ChartGeometry.h"
#include "ui/form/uZandorForm.h"

namespace {
void Print(const char* name, QRect r)
{
    std::printf("%s=\"%d %d %d %d\"\n", name, r.left(), r.top(), r.width(), r.height());
}
} // namespace

int main()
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
    return 0;
}
