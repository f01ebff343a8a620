/*
 * Draws a vertical slider with a trench, a scale, a movable pointer and a bevelled value box, and
 * turns keys, wheel steps, clicks and drags into new values. Painting and mouse handling both
 * start from Layout, computed afresh from the current size, fonts and formats, so what is drawn
 * and what can be hit agree without a cache. User input and changes of the range end in SetValue,
 * which clamps, repaints and notifies only when the value really changes.
 */
#include "components/AbVSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "components/AbVSliderAccessible.h"
#include "platform/Fonts.h"
#include "platform/Graphics.h"

namespace {
// The bevel's width and spacing as drawn around a box of the given size.
TBevelFrame Frame(const TBevelSettings& b, QSize box)
{
    // bvNone removes only the bevel's own width; the spacing and the line still count.
    return BevelFrame(b.Style == bvNone ? 0 : b.Width, b.Spacing, b.Line ? 1 : 0, std::min(box.width(), box.height()));
}

int BevelExtent(const TBevelSettings& b, QSize box)
{
    // Pixels the bevel takes from one side: a line, width 2 and spacing 3, if granted in full,
    // make 6. DrawBevel must take off the same amount, or the layout no longer fits what is drawn.
    const TBevelFrame f = Frame(b, box);
    return (b.Line ? 1 : 0) + f.Width + f.Spacing;
}

constexpr int TickMajor = 6, TickMinor = 3, LabelGap = 2;
} // namespace

TAbVSlider::TAbVSlider(QWidget* parent) : TControlBase(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    InstallAbVSliderAccessible();
}

void TAbVSlider::SetValue(float value)
{
    // NaN would slip through std::clamp and never equal FValue, so it is refused here; infinities
    // simply clamp to an end of the range.
    if (std::isnan(value))
        throw std::invalid_argument("Value must be a number");
    const float clamped = std::clamp(value, FValueFrom, FValueTo);
    if (clamped == FValue)
        return;
    FValue = clamped;
    update();
    // FValue is already stored, so a listener that reads it sees the new value, and one that sets
    // the same value again stops at the test above.
    AbVSliderValueChanged(*this);
    if (OnValueChange)
        OnValueChange(this);
}

void TAbVSlider::SetValueFrom(float from)
{
    // Written as a negation so that NaN is refused too. To move a range from 0..10 to 20..30, set
    // ValueTo first.
    if (!(from < FValueTo))
        throw std::invalid_argument("ValueFrom must be below ValueTo");
    FValueFrom = from;
    // Needed even though SetValue repaints: it returns early when the value still fits, yet the
    // scale has changed.
    update();
    SetValue(FValue);
}

void TAbVSlider::SetValueTo(float to)
{
    if (!(FValueFrom < to))
        throw std::invalid_argument("ValueTo must be above ValueFrom");
    FValueTo = to;
    update();
    SetValue(FValue);
}

void TAbVSlider::SetColorTrench(TColor color)
{
    FColorTrench = color;
    update();
}

QString TAbVSlider::ValueText() const
{
    const QString number = FormatValue(FValue, FSignal.ValueFormat);
    return FSignal.ValueUnit.isEmpty() ? number : number + ' ' + FSignal.ValueUnit;
}

TVSliderLayout TAbVSlider::Layout() const
{
    // Each text is measured in the font it is later drawn with; a font changed in the painting
    // code must change here too.
    const QFontMetrics names = fontMetrics();
    const QFontMetrics value(MakeFont(FFontValue));
    const QFontMetrics scale(MakeFont(FScale.Font));
    const int labelWidth = std::max(scale.horizontalAdvance(FormatValue(FValueFrom, FScale.ValueFormat)),
                                    scale.horizontalAdvance(FormatValue(FValueTo, FScale.ValueFormat)));
    // The value box is not placed yet: its bevel is bounded by the whole slider.
    const TVSliderMetrics m{BevelExtent(FBevelOuter, size()),
                            names.height(),
                            value.height() + 2 * BevelExtent(FBevelValue, size()) + 4,
                            scale.height(),
                            labelWidth,
                            FScale.PosLeftTop};
    return VSliderLayout(size(), m);
}

int TAbVSlider::PointerY(const TVSliderLayout& l) const
{
    return SliderValueToPixel(FValue, FValueFrom, FValueTo, l.Track);
}

void TAbVSlider::DrawBevel(QPainter& p, QRect& r, const TBevelSettings& b) const
{
    // Measured on the full box, before the line is taken off, as BevelExtent does. The caller's r
    // shrinks to the area left for content.
    const TBevelFrame f = Frame(b, r.size());
    if (b.Line) {
        p.setPen(Resolve(clBtnShadow));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    if (b.Style != bvNone) {
        const QColor light = Resolve(clBtnHighlight), dark = Resolve(clBtnShadow);
        const QColor topLeft = b.Style == bvRaised ? light : dark;
        const QColor bottomRight = b.Style == bvRaised ? dark : light;
        for (int i = 0; i < f.Width; ++i)
            r = BevelLine(p, r, topLeft, bottomRight);
    }
    // Filled before the spacing is taken off, so the spacing gets the bevel's colour as well.
    p.fillRect(r, Resolve(b.Color));
    r.adjust(f.Spacing, f.Spacing, -f.Spacing, -f.Spacing);
}

void TAbVSlider::DrawScale(QPainter& p, const TVSliderLayout& l) const
{
    p.setPen(Resolve(FScale.Color));
    p.setFont(MakeFont(FScale.Font));
    // Both counts must be at least 1, since they serve as divisors below.
    const auto [steps, sub] = ScaleDivision(FScale.Steps, FScale.SubSteps, l.Track.Bottom - l.Track.Top);
    const int dir = l.ScaleDir;
    if (FScale.DrawLine)
        p.drawLine(l.ScaleX, l.Track.Top, l.ScaleX, l.Track.Bottom);
    // With 5 steps of 2 substeps over 0..100, i runs from 0 to 10: i = 3 is a short tick at 30, i
    // = 4 a long one labelled 40.
    for (int i = 0; i <= steps * sub; ++i) {
        const float v = FValueFrom + (FValueTo - FValueFrom) * float(i) / float(steps * sub);
        const int y = SliderValueToPixel(v, FValueFrom, FValueTo, l.Track);
        const bool major = i % sub == 0;
        p.drawLine(l.ScaleX, y, l.ScaleX + dir * (major ? TickMajor : TickMinor), y);
        if (!major)
            continue;
        const QString text = FormatValue(v, FScale.ValueFormat);
        const int x = l.ScaleX + dir * (TickMajor + LabelGap);
        // Only the edge at x and the middle at y matter; the generous size merely keeps the text
        // from being clipped.
        const QRect box(dir > 0 ? x : x - 200, y - 50, 200, 100);
        p.drawText(box, Qt::AlignVCenter | (dir > 0 ? Qt::AlignLeft : Qt::AlignRight), text);
    }
}

void TAbVSlider::DrawPointer(QPainter& p, const TVSliderLayout& l) const
{
    // Layout gives the pointer as it stands at the top of the track. mousePressEvent repeats this
    // shift for its hit test, so change both together.
    const QRect r = l.Pointer.translated(0, PointerY(l) - l.Track.Top);
    p.fillRect(r, Resolve(FScale.PointerColor));
    p.setPen(Resolve(clBlack));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.drawLine(r.left() + 2, r.center().y(), r.right() - 2, r.center().y());
}

void TAbVSlider::DrawValue(QPainter& p, const TVSliderLayout& l) const
{
    QRect box = l.ValueBox;
    DrawBevel(p, box, FBevelValue);
    p.setFont(MakeFont(FFontValue));
    p.setPen(Resolve(FFontValue.Color));
    p.drawText(box, Qt::AlignCenter, ValueText());
}

void TAbVSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const TVSliderLayout l = Layout();
    QRect outer = rect();
    // Comes first because it fills the whole inside; everything else is painted over it.
    DrawBevel(p, outer, FBevelOuter);
    p.setPen(Resolve(clWindowText));
    p.setFont(font());
    p.drawText(l.Name1, Qt::AlignCenter, FSignal.Name1);
    p.drawText(l.Name2, Qt::AlignCenter, FSignal.Name2);
    p.fillRect(l.Trench, Resolve(FColorTrench));
    DrawScale(p, l);
    DrawPointer(p, l);
    DrawValue(p, l);
    if (hasFocus()) {
        p.setPen(QPen(Resolve(clWindowText), 1, Qt::DotLine));
        p.drawRect(l.Hit.adjusted(-2, -2, 1, 1));
    }
}

bool TAbVSlider::OwnsKey(const QKeyEvent& key)
{
    // Stricter than keyPressEvent, which does not look at modifiers.
    return key.modifiers() == Qt::NoModifier && SliderKeyTarget(key.key(), FValue, FValueFrom, FValueTo).has_value();
}

void TAbVSlider::keyPressEvent(QKeyEvent* event)
{
    const std::optional<float> target = SliderKeyTarget(event->key(), FValue, FValueFrom, FValueTo);
    if (!target) {
        QWidget::keyPressEvent(event);
        return;
    }
    SetValue(*target);
    event->accept();
}

void TAbVSlider::wheelEvent(QWheelEvent* event)
{
    // Fine-grained wheels and touchpads send parts of a notch.
    FWheelDelta += event->angleDelta().y();
    // Division truncates toward zero, so both directions behave alike: a sum of 150 gives one
    // notch and keeps 30, -150 gives minus one and keeps -30.
    const int notches = FWheelDelta / 120;
    FWheelDelta -= notches * 120;
    event->accept();
    if (notches != 0)
        SetValue(FValue + float(notches) * SliderArrowStep(FValueFrom, FValueTo));
}

void TAbVSlider::mousePressEvent(QMouseEvent* event)
{
    const TVSliderLayout l = Layout();
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !l.Hit.contains(at)) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int pointer = PointerY(l);
    const bool onPointer = l.Pointer.translated(0, pointer - l.Track.Top).contains(at);
    // Grabbing the pointer keeps the value until it moves; elsewhere the
    // value jumps to the click.
    FGrabOffset = onPointer ? pointer - at.y() : 0;
    FDragging = true;
    if (!onPointer)
        SetValue(SliderPixelToValue(at.y(), FValueFrom, FValueTo, l.Track));
}

void TAbVSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragging)
        return;
    // A pointer at y 100 grabbed at 96 has offset 4, so moving the mouse to 90 puts it at 94
    // without a jump.
    const int y = event->position().toPoint().y() + FGrabOffset;
    SetValue(SliderPixelToValue(y, FValueFrom, FValueTo, Layout().Track));
}

void TAbVSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button leaves the drag going.
    if (event->button() == Qt::LeftButton)
        FDragging = false;
}
