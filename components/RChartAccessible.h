#pragma once
// What assistive technology sees of the strip chart: a Chart named by its
// accessibleName and described by its accessibleDescription; without them,
// "Chart" and a summary of the visible scales.
#include <QString>

class TRChart;

// Installs the interface factory, once per process; every chart's
// constructor calls it.
void InstallRChartAccessible();
// "time (mSec) 0 to 1000; Membrain Charge (mV) -70 to 30; ...": each visible
// scale, X scales first, by its caption (or its axis) and range.
QString ChartScalesSummary(TRChart& chart);
