/*
 * Writes the designed settings into controls that the caller has already made, one function for
 * each control. The settings replace what the control held, and the caller keeps ownership.
 */
#include "ui/form/uZandorForm.h"

#include "components/AbVSlider.h"
#include "components/RChart.h"
#include "components/StripChart.h"
#include "controls/MkRangeSlider.h"
#include "platform/Fonts.h"

void DescribeChart(TRChart& c) { DescribeStripChart(c); }

void DescribeCurrentSlider(TAbVSlider& s)
{
    // Only the size is taken from the rectangle; the slider's position is left to the caller.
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
        // The main window's FormCreate later replaces the maximum and both positions to suit the
        // model's sweep, but the minimum, frequency and tick style set here stay.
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
