/*
 * Computes the value slider's layout, value conversions, key steps and number text from the
 * arguments alone, with no state that changes between calls. VSliderLayout yields the track on
 * which the two conversions run in opposite directions. Empty ranges and tracks get a fixed result
 * before any division, and counts and widths are clamped to the room there is.
 */
#include "components/VSliderGeometry.h"

#include <QRegularExpression>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

#include "base/NiceStep.h"

int SliderValueToPixel(float value, float from, float to, TSliderTrack t)
{
    // Negated so that a NaN end lands here too, along with an empty or reversed range.
    if (!(to > from))
        return t.Bottom;
    const double f = std::clamp((double(value) - from) / (double(to) - from), 0.0, 1.0);
    // Pixels grow downward, so the fraction comes off Bottom: 35 in 0 to 70 on a track from 20 to
    // 220 gives 220 - 100 = 120.
    return t.Bottom - int(std::lround(f * (t.Bottom - t.Top)));
}

float SliderPixelToValue(int y, float from, float to, TSliderTrack t)
{
    if (t.Bottom <= t.Top)
        return from;
    const double f = std::clamp(double(t.Bottom - y) / (t.Bottom - t.Top), 0.0, 1.0);
    return float(from + f * (double(to) - from));
}

float SliderArrowStep(float from, float to)
{
    const double raw = (double(to) - from) / 100;
    // The logarithm below needs a positive, finite number.
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    const int e = int(std::floor(std::log10(raw)));
    const double unit = std::pow(10.0, e);
    // For 0 to 70, raw is 0.7 and unit 0.1: mantissas 1, 2 and 5 fall short, so the next decade's
    // 1 is taken. The 1e-9 slack keeps a rounding error from skipping a step that fits.
    const TNiceStep step =
        FirstNiceStep({1, e}, [&](TNiceStep s) { return s.Exponent > e || raw <= s.Mantissa * unit * (1 + 1e-9); });
    return float(step.Value());
}

std::optional<float> SliderKeyTarget(int key, float value, float from, float to)
{
    const float arrow = SliderArrowStep(from, to);
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Right: return value + arrow;
    case Qt::Key_Down:
    case Qt::Key_Left: return value - arrow;
    case Qt::Key_PageUp: return value + 10 * arrow;
    case Qt::Key_PageDown: return value - 10 * arrow;
    case Qt::Key_Home: return from;
    case Qt::Key_End: return to;
    default: return std::nullopt;
    }
}

TScaleDivision ScaleDivision(int steps, int subSteps, int trackPixels)
{
    const int ticks = std::max(1, trackPixels);
    const int major = std::clamp(steps, 1, ticks);
    // The division rounds down, which keeps the product within ticks: 7 steps of 20 on 100 pixels
    // become 7 of 14, 98 in all.
    return {major, std::clamp(subSteps, 1, ticks / major)};
}

TBevelFrame BevelFrame(int width, int spacing, int lineWidth, int shorterSide)
{
    const int room = std::max(0, shorterSide / 2 - std::max(0, lineWidth));
    // Width is served before spacing: a side of 20 with a line of 2 leaves 8, so 6 and 5 become 6
    // and 2.
    const int w = std::clamp(width, 0, room);
    return {w, std::clamp(spacing, 0, room - w)};
}

QString FormatValue(double value, const QString& format)
{
    static const QRegularExpression digitsRe(R"([#0]+(\.[#0]*)?|\.[#0]+)");
    const QRegularExpressionMatch match = digitsRe.match(format);
    if (!match.hasMatch())
        return format;
    const QString digits = match.captured();
    const qsizetype point = digits.indexOf('.');
    const QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    const int minWhole = int(whole.count('0'));
    const int fixed = int(fraction.count('0')), optional = int(fraction.count('#'));
    QString text = QString::number(std::abs(value), 'f', fixed + optional);
    // Only places marked # may lose a zero: 1.5 under "0.0##" goes from 1.500 to 1.5.
    for (int i = 0; i < optional && text.endsWith('0'); ++i)
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    if (minWhole == 0 && text.startsWith('0'))
        text.remove(0, 1); // "#.0" writes 0.5 as ".5"
    const qsizetype wholeLen = text.indexOf('.') < 0 ? text.size() : text.indexOf('.');
    // Pads the whole part up to its count of 0 marks: 5 under "000.0" gives 005.0.
    text.prepend(QString(std::max<qsizetype>(0, minWhole - wholeLen), '0'));
    // The sign returns only if a nonzero digit survived rounding: -0.04 under "0.0" reads 0.0.
    if (value < 0 && text.contains(QRegularExpression("[1-9]")))
        text.prepend('-');
    return format.left(match.capturedStart()) + text + format.mid(match.capturedEnd());
}

TVSliderLayout VSliderLayout(QSize size, const TVSliderMetrics& m)
{
    constexpr int TrenchWidth = 8, PointerWidth = 22, PointerHeight = 7, TickRoom = 10;
    TVSliderLayout l;
    const QRect inner = QRect(QPoint(0, 0), size).adjusted(m.Frame, m.Frame, -m.Frame, -m.Frame);
    l.Name1 = QRect(inner.left(), inner.top(), inner.width(), m.NameHeight);
    l.Name2 = l.Name1.translated(0, m.NameHeight);
    // QRect's bottom() is the last row inside, hence the + 1 to reach the edge.
    l.ValueBox = QRect(inner.left(), inner.bottom() + 1 - m.ValueHeight, inner.width(), m.ValueHeight);
    // The track leaves half a label and half a pointer free at either end.
    const int endRoom = std::max(m.LabelHeight, PointerHeight) / 2 + 4;
    l.Track = {l.Name2.bottom() + 1 + endRoom, l.ValueBox.top() - endRoom};
    // Trench, ticks and labels side by side, centred as a group.
    const int group = PointerWidth + TickRoom + m.LabelWidth;
    const int groupLeft = inner.left() + (inner.width() - group) / 2;
    const int trenchX = m.ScaleLeft ? groupLeft + TickRoom + m.LabelWidth + (PointerWidth - TrenchWidth) / 2
                                    : groupLeft + (PointerWidth - TrenchWidth) / 2;
    // Reaches 3 pixels past the track at both ends, so the 7-pixel pointer stays within the
    // trench's height at either extreme.
    l.Trench =
        QRect(trenchX, l.Track.Top - PointerHeight / 2, TrenchWidth, l.Track.Bottom - l.Track.Top + PointerHeight);
    // Starts 7 pixels left of the trench and overhangs it by 7 on the right as well.
    l.Pointer = QRect(trenchX + TrenchWidth / 2 - PointerWidth / 2, l.Track.Top - PointerHeight / 2, PointerWidth,
                      PointerHeight);
    l.ScaleDir = m.ScaleLeft ? -1 : 1;
    l.ScaleX = m.ScaleLeft ? l.Pointer.left() - 2 : l.Pointer.right() + 2;
    l.Hit = QRect(l.Pointer.left(), l.Trench.top(), PointerWidth, l.Trench.height());
    return l;
}
