#pragma once
// The main window's form description: every design-time setting of the
// window and its controls, apart from behaviour. The window builds itself
// from here; the component tests, the benchmarks, the screenshot tool and the
// end-to-end scripts (through zandor-form) read the same numbers.
#include <QPoint>
#include <QRect>

#include "base/Font.h"
#include "components/StripChart.h"

class TRChart;
class TAbVSlider;
class TmkRangeSlider;

namespace ZandorForm {
// The client area under the menu bar, and where the window would like to stand.
constexpr int ClientWidth = 640;
constexpr int ClientHeight = 360;
constexpr QPoint DesignedPosition(1240, 291);
constexpr int TickMs = 10;
// The window's font, which the current slider also keeps where it stands alone.
inline const TFontSettings WindowFont{"Arial", 13};

// Client rectangles; the chart keeps its width and fills the height above the
// panel, which keeps the bottom edge across the whole width.
constexpr QRect Chart(QPoint(0, 0), StripChartSize);
constexpr TChartMargins ChartMargins = StripChartMargins;
constexpr QRect CurrentSlider(527, 3, 105, 289);
constexpr int PanelHeight = 61;
constexpr QRect Panel(0, ClientHeight - PanelHeight, ClientWidth, PanelHeight);

// On the panel.
constexpr QRect BtnResume(527, 31, 56, 25);
constexpr QRect BtnStop(576, -1, 56, 25);
constexpr QRect BtnStart(514, 0, 56, 25);
constexpr QRect RangeSlider(40, 9, 468, 32);
} // namespace ZandorForm

void DescribeChart(TRChart& Chart);
void DescribeCurrentSlider(TAbVSlider& slidCurrentIn);
// Written through the slider's writers while it is loading, as a stored form is read.
void DescribeRangeSlider(TmkRangeSlider& rngInput);
