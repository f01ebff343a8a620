#include "ui/form/uZandorForm.h"

#include "components/AbVSlider.h"
#include "components/RChart.h"
#include "controls/MkRangeSlider.h"
#include "platform/Fonts.h"

void DescribeChart(TRChart& c)
{
    c.resize(ZandorForm::Chart.size());
    c.SetAllocSize(1000);
    c.SetAutoRedraw(false);
    c.Margins() = ZandorForm::ChartMargins;
    c.SetMouseAction(maNone);
    c.SetShadowStyle(ssFlying);
    c.SetShadowColor(clGray);
    c.SetShadowBkgColor(clSilver);
    c.Caption() = {"time (mSec)", jsRight, caBottomCenter, 30, 20};
    c.Scale1X() = {0, 1000, true, spBottom, {}, 1, true, {"MS Sans Serif", 13, false, clBlack}};
    c.Scale1Y() = {-70,
                   30,
                   true,
                   spLeft,
                   {"Membrain Charge (mV)", jsLeft, caTopLeft, -12, -22},
                   3,
                   true,
                   {"MS Sans Serif", 13, true, clNavy}};
    c.Scale2Y() = {0,
                   70,
                   true,
                   spRight,
                   {"Input I (pA)", jsLeft, caTopLeft, -50, -22},
                   3,
                   true,
                   {"MS Sans Serif", 13, true, clRed}};
    c.CrossHair1() = {clTeal, 1, psSolid, 1, 30, true};
    c.CrossHair2() = {clTeal, 1, psSolid, 1, 400, true};
    c.setAccessibleName(QStringLiteral("Membrane potential and input current"));
    c.setAccessibleDescription(QStringLiteral(
        "Strip chart of one 1000 ms sweep: membrane potential in mV (blue, left scale) and input current "
        "in pA (red, right scale); two teal markers at the stimulus window's edges."));
}

void DescribeCurrentSlider(TAbVSlider& s)
{
    s.resize(ZandorForm::CurrentSlider.size());
    s.setFont(MakeFont(ZandorForm::WindowFont));
    s.SetValueTo(70);
    s.SetValueFrom(9.99999997475e-07f);
    s.SetValue(10);
    s.SignalSettings() = {"Input Current", "Pico Amp", "##0.0", "pA"};
    s.ScaleSettings() = {5, 5, "##0", clBlack, clLime, false, false, {"Arial", 11, false, clBlack}};
    s.FontValue() = {"System", 13, false, clLime};
    s.SetColorTrench(clMaroon);
    s.BevelOuter() = {bvRaised, 5, true, 2, clBtnFace};
    s.BevelValue() = {bvLowered, 0, false, 2, clBlack};
    s.setAccessibleName(QStringLiteral("Input current"));
}

void DescribeRangeSlider(TmkRangeSlider& rngInput)
{
    const QRect bounds = ZandorForm::RangeSlider;
    rngInput.SetBounds(bounds.left(), bounds.top(), bounds.width(), bounds.height());
    ReadStoredForm(rngInput, [](TmkRangeSlider& r) {
        r.SetMin(1);
        r.SetMax(1000);
        r.SetMinPosition(50);
        r.SetMaxPosition(950);
        r.SetFrequency(10);
        r.SetTickStyle(rsTopLeft);
        r.SetConstraints({50, 10});
        r.SetTabStop(true);
    });
    rngInput.setAccessibleName(QStringLiteral("Stimulus window"));
}
