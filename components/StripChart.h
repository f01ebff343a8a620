#pragma once
// The strip chart as the window shows it: size, margins, scales, captions and
// markers. The window's form and the sweep tool's plots both describe their
// chart from here, so a plot reads like the window.
#include <QSize>

#include "components/ChartTypes.h"

class TRChart;

constexpr QSize StripChartSize(545, 299);
constexpr TChartMargins StripChartMargins{50, 50, 20, 40};

void DescribeStripChart(TRChart& chart);
