#pragma once
// Pure maths of the value slider: value <-> pixel, the key table, the value
// format and the layout. No painting here.
#include <QRect>
#include <QString>
#include <optional>

// The pointer's centre runs from Bottom (ValueFrom) up to Top (ValueTo).
struct TSliderTrack {
    int Top;
    int Bottom;
};

int SliderValueToPixel(float value, float from, float to, TSliderTrack track);
// Clamped to [from, to] for pixels beyond the track.
float SliderPixelToValue(int y, float from, float to, TSliderTrack track);

// Arrow keys move by the 1-2-5 step nearest above a hundredth of the range
// (1 for 0..70), Page keys by ten of those; Home goes to `from`, End to `to`.
// Up and Right raise the value, Down and Left lower it. The result is not
// clamped. Other keys: nothing.
float SliderArrowStep(float from, float to);
std::optional<float> SliderKeyTarget(int qtKey, float value, float from, float to);

// The scale's labelled intervals and the unlabelled ones within each, as
// drawn on a track of the given length: at least 1 of each, and no more
// ticks in all than the track has pixels (closer ones would merge), so their
// product neither overflows nor makes a paint draw millions of ticks.
struct TScaleDivision {
    int Steps;
    int SubSteps;
    bool operator==(const TScaleDivision&) const = default;
};
TScaleDivision ScaleDivision(int steps, int subSteps, int trackPixels);

// A bevel's width and spacing as drawn around a box whose shorter side has
// the given pixels, inside a line of lineWidth: at least 0 of each, and no
// more of both than half that side leaves after the line (past it nothing is
// left inside to frame), so a paint draws no more bevel lines than the box has
// pixels and the layout's sums do not overflow.
struct TBevelFrame {
    int Width;
    int Spacing;
    bool operator==(const TBevelFrame&) const = default;
};
TBevelFrame BevelFrame(int width, int spacing, int lineWidth, int shorterSide);

// Formats like "##0.0": '0' is a digit always shown, '#' one shown only when
// needed; text around the digits is kept as written.
QString FormatValue(double value, const QString& format);

struct TVSliderMetrics {
    int Frame;       // outer line, bevel width and spacing together
    int NameHeight;  // one line of Name1 / Name2
    int ValueHeight; // the value box, bevel included
    int LabelHeight; // a scale label
    int LabelWidth;  // the widest scale label
    bool ScaleLeft;  // scale on the left of the trench
};

struct TVSliderLayout {
    QRect Name1;
    QRect Name2;
    QRect Trench; // the groove
    TSliderTrack Track;
    QRect Pointer; // pointer box centred on the track's top; move it by y
    int ScaleX;    // where the scale's ticks start
    int ScaleDir;  // +1: ticks and labels go right, -1: left
    QRect ValueBox;
    QRect Hit; // where a click takes the value
};

TVSliderLayout VSliderLayout(QSize size, const TVSliderMetrics& m);
