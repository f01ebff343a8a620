/*
 * Sets the size, scales, colours, captions and fonts of a strip chart and a slider that the caller
 * has already made. The two functions work independently on the widget passed in, so each new
 * widget that should look like the window's needs its own call.
 */
#pragma once
// The chart and the current slider as the main window sets them up, for the
// screenshot tool, the benchmark and the tests.
#include <QFont>

#include "components/AbVSlider.h"
#include "components/RChart.h"

inline void SetUpChartLikeTheWindow(TRChart& c)
{
    c.resize(545, 299);
    c.SetAllocSize(1000);
    c.SetAutoRedraw(false);
    c.Margins() = {50, 50, 20, 40};
    c.SetMouseAction(maNone);
    c.SetShadowStyle(ssFlying);
    c.SetShadowColor(clGray);
    c.SetShadowBkgColor(clSilver);
    c.Caption() = {"time (mSec)", jsRight, caBottomCenter, 30, 20};
    c.Scale1X() = {0, 1000, true, spBottom, {}, 1, true, {"MS Sans Serif", 13, false, clBlack}};
    c.Scale1Y() = {-70, 30, true, spLeft, {"Membrain Charge (mV)", jsLeft, caTopLeft, -12, -22}, 3, true,
                   {"MS Sans Serif", 13, true, clNavy}};
    // The right scale's top of 70 pA matches the top of the slider's range set below.
    c.Scale2Y() = {0, 70, true, spRight, {"Input I (pA)", jsLeft, caTopLeft, -50, -22}, 3, true,
                   {"MS Sans Serif", 13, true, clRed}};
    c.CrossHair1() = {clTeal, 1, psSolid, 1, 30, true};
    c.CrossHair2() = {clTeal, 1, psSolid, 1, 400, true};
}

inline void SetUpSliderLikeTheWindow(TAbVSlider& s)
{
    s.resize(105, 289);
    QFont font("Arial");
    // A size in pixels keeps the text the same height whatever the screen's dots per inch.
    font.setPixelSize(13);
    s.setFont(font);
    s.SetValueTo(70);
    s.SetValueFrom(9.99999997475e-07f);
    s.SetValue(10);
    s.SignalSettings() = {"Input Current", "Pico Amp", "##0.0", "pA"};
    s.ScaleSettings() = {5, 5, "##0", clBlack, clLime, false, false, {"Arial", 11, false, clBlack}};
    s.FontValue() = {"System", 13, false, clLime};
    s.SetColorTrench(clMaroon);
    s.BevelOuter() = {bvRaised, 5, true, 2, clBtnFace};
    s.BevelValue() = {bvLowered, 0, false, 2, clBlack};
}
