/*
 * Fills in a chart's settings and draws nothing. Scales, captions and markers are assigned as
 * whole structs, which discards what they held before, so a caller's own adjustments must come
 * after the call.
 */
#include "components/StripChart.h"

#include "components/RChart.h"

void DescribeStripChart(TRChart& c)
{
    c.resize(StripChartSize);
    c.SetAllocSize(1000);
    c.SetAutoRedraw(false);
    c.Margins() = StripChartMargins;
    c.SetMouseAction(maNone);
    c.SetShadowStyle(ssFlying);
    c.SetShadowColor(clGray);
    c.SetShadowBkgColor(clSilver);
    c.Caption() = {"time (mSec)", jsRight, caBottomCenter, 30, 20};
    // The empty caption is deliberate in effect: ChartScalesSummary then names this scale by the
    // chart's caption, "time (mSec)".
    c.Scale1X() = {0, 1000, true, spBottom, {}, 1, true, {"MS Sans Serif", 13, false, clBlack}};
    c.Scale1Y() = {-70,
                   30,
                   true,
                   spLeft,
                   {"Membrain Charge (mV)", jsLeft, caTopLeft, -12, -22},
                   3,
                   true,
                   {"MS Sans Serif", 13, true, clNavy}};
    // Of layer 2 only the Y scale is set; its X range stays as the chart had it.
    c.Scale2Y() = {0,
                   70,
                   true,
                   spRight,
                   {"Input I (pA)", jsLeft, caTopLeft, -50, -22},
                   3,
                   true,
                   {"MS Sans Serif", 13, true, clRed}};
    // Placed in layer 1's X units: 30 and 400 on the 0 to 1000 scale.
    c.CrossHair1() = {clTeal, 1, psSolid, 1, 30, true};
    c.CrossHair2() = {clTeal, 1, psSolid, 1, 400, true};
    c.setAccessibleName(QStringLiteral("Membrane potential and input current"));
    c.setAccessibleDescription(QStringLiteral(
        "Strip chart of one 1000 ms sweep: membrane potential in mV (blue, left scale) and input current "
        "in pA (red, right scale); two teal markers at the stimulus window's edges."));
}
