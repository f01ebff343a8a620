/*
 * Draws a ruler with two thumbs and turns drags, arrow keys and program writes into changes of a
 * sub-range. Position input from these sources meets in WritePosition, which clamps, redraws the
 * one thumb and fires events; bound and style changes repaint the whole control. Painting passes
 * through UpdateRuller, which refreshes the rectangle and scale shared by drawing and value
 * conversion, so the thumb images must exist before it runs. A drag closes the
 * FGenerateChangeEvent gate: OnChange waits for the release, while the per-thumb events keep
 * firing.
 */
#include "controls/MkRangeSlider.h"

#include <QEvent>
#include <algorithm>

#include "controls/MkRangeSliderAccessible.h"

// ---------------------------------------------------------------------------
// TmkRangeSlider: construction and writers

TmkRangeSlider::TmkRangeSlider(QWidget* AOwner) : TCustomControl(AOwner)
{
    SetDoubleBuffered(false);
    SetTabStop(true);
    SetBounds(Left(), Top(), 200, 32);
    FMinThumb = std::make_unique<TmkThumbBitmap>();
    FMaxThumb = std::make_unique<TmkThumbBitmap>();
    BuildThumbs();
    UpdateRuller();
    InstallRangeSliderAccessible();
}

TmkRangeSlider::~TmkRangeSlider() = default;

void TmkRangeSlider::FireChange()
{
    if (OnChange && FGenerateChangeEvent)
        OnChange(this);
}

void TmkRangeSlider::SetMin(int Value)
{
    // Refused before the store, even while quiet, so FMin stays below FMax. To move 0..10 to
    // 20..30, write the maximum first: SetMin(20) would throw against the old 10.
    if (Value >= FMax)
        throw EmkRangeSlider("Min >= Max");
    FMin = Value;
    BoundWritten(OnMinChange, FMin);
}

void TmkRangeSlider::SetMax(int Value)
{
    if (Value <= FMin)
        throw EmkRangeSlider("Max <= Min");
    FMax = Value;
    BoundWritten(OnMaxChange, FMax);
}

// What follows the store of a new bound: before-change, clamping, a full
// repaint, the bound's event and the change gate.
void TmkRangeSlider::BoundWritten(const TmkPositionChangeEvent& event, int value)
{
    // A loader may write a position before the bound that allows it, such as 500 while FMax is
    // still 10; clamping now would lose it.
    if (Quiet())
        return;
    if (OnBeforeChange)
        OnBeforeChange(this);
    ClampPositions();
    Refresh();
    if (event)
        event(this, value);
    FireChange();
}

void TmkRangeSlider::SetMinPosition(int Value) { WritePosition(mkStartThumb, Value); }

void TmkRangeSlider::SetMaxPosition(int Value) { WritePosition(mkEndThumb, Value); }

// Both position writers: stored as given while quiet, otherwise
// before-change, clamped between the bound and the other thumb, the thumb
// redrawn alone, then its events and the change gate.
void TmkRangeSlider::WritePosition(TmkThumb thumb, int Value)
{
    const bool isMin = thumb == mkStartThumb;
    int& position = isMin ? FMinPosition : FMaxPosition;
    if (Value == position)
        return;
    if (Quiet()) {
        position = Value;
        return;
    }
    if (OnBeforeChange)
        OnBeforeChange(this);
    // Read after OnBeforeChange, since that handler may itself write the position.
    const int old = position;
    // The thumbs can meet but not cross: with positions 2 and 8, writing 9 to the minimum stores
    // 8.
    if (isMin)
        position = Value < FMin ? FMin : Value > FMaxPosition ? FMaxPosition : Value;
    else
        position = Value < FMinPosition ? FMinPosition : Value > FMax ? FMax : Value;
    isMin ? DrawMinThumb(Canvas()) : DrawMaxThumb(Canvas());
    // Assistive technology hears only of a real move; the events below also fire when clamping
    // gives back the old position.
    if (position != old)
        RangeSliderThumbMoved(*this, thumb);
    const TmkPositionChangeEvent& event = isMin ? OnMinPosChange : OnMaxPosChange;
    if (event)
        event(this, position);
    FireChange();
}

// The other writers: nothing for the same value, else before-change and
// the store; the caller then redraws.
template <class T>
bool TmkRangeSlider::WriteProperty(T& field, T Value)
{
    if (Value == field)
        return false;
    if (OnBeforeChange)
        OnBeforeChange(this);
    field = Value;
    return true;
}

void TmkRangeSlider::Rebuild()
{
    // Thumbs first: UpdateRuller leaves room for their size, which varies with style and
    // orientation.
    BuildThumbs();
    UpdateRuller();
    Refresh();
}

void TmkRangeSlider::SetFrequency(int Value)
{
    if (Value >= 0 && WriteProperty(FFrequency, Value))
        Refresh();
}

void TmkRangeSlider::SetOrientation(TmkOrientation Value)
{
    if (!WriteProperty(FOrientation, Value))
        return;
    // Swapping the sides turns 200 by 32 into 32 by 200; while loading or updating, the size stays
    // as it is.
    if (!(ComponentState() & (csLoading | csUpdating)))
        SetBounds(Left(), Top(), Height(), Width());
    Rebuild();
}

void TmkRangeSlider::SetTickStyle(TmkTickStyle Value)
{
    if (WriteProperty(FTickStyle, Value))
        Rebuild();
}

void TmkRangeSlider::SetThumbStyle(TmkThumbStyle Value)
{
    if (WriteProperty(FThumbStyle, Value))
        Rebuild();
}

// Clamping both against the same bounds keeps their order: 2 and 8 with a new minimum of 5 become
// 5 and 8. No position event is fired for this.
void TmkRangeSlider::ClampPositions()
{
    if (FMinPosition < FMin)
        FMinPosition = FMin;
    if (FMaxPosition < FMin)
        FMaxPosition = FMin;
    if (FMinPosition > FMax)
        FMinPosition = FMax;
    if (FMaxPosition > FMax)
        FMaxPosition = FMax;
}

// ---------------------------------------------------------------------------
// Ruler geometry and value <-> pixel

void TmkRangeSlider::UpdateRuller()
{
    // Zero means the length is derived from the control's size below; a length from the handler
    // resizes the control instead. DrawRuller comes through here, so each paint asks a connected
    // handler again.
    if ((ComponentState() & csDesigning) || !OnGetRullerLength) {
        FRullerLength = 0;
    } else {
        int length = FRullerLength;
        OnGetRullerLength(this, length);
        FRullerLength = std::max(length, 30);
    }
    const int h = FRullerWidth / 2;
    const TPoint origin = FMinThumb->Origin();
    if (FOrientation == rsHorizontal) {
        // Each end keeps one thumb and 3 pixels free: with a thumb 10 wide, a control 200 wide
        // gets a ruler of 200 - 20 - 6 = 174.
        const int thumb = FMinThumb->Width();
        if (FRullerLength <= 0)
            FRullerLength = Width() - 2 * thumb - 6;
        else
            SetWidth(FRullerLength + 2 * thumb + 6);
        FRullerRect = {0, 0, FRullerLength, FRullerWidth};
        // Puts the ruler's middle row 2 pixels below the thumb's origin row: origin 9 and h 5 give
        // top 6, middle 11.
        OffsetRect(FRullerRect, thumb + 3, origin.y > h ? origin.y - h + 2 : 2);
    } else {
        const int thumb = FMinThumb->Height();
        if (FRullerLength <= 0)
            FRullerLength = Height() - 2 * thumb - 6;
        else
            SetHeight(FRullerLength + 2 * thumb + 6);
        FRullerRect = {0, 0, FRullerWidth, FRullerLength};
        OffsetRect(FRullerRect, origin.x > h ? origin.x - h + 2 : 2, thumb + 3);
    }
    // A ruler with no length maps every value to its start instead of
    // dividing by zero or turning the scale around.
    FPixelsPerStep = FRullerLength > 0 ? FRullerLength / double(std::int64_t(FMax) - FMin) : 0.0;
}

int TmkRangeSlider::ValueToPix(int Value) const
{
    // On 174 pixels for 0..10 the scale is 17.4, so value 7 gives 121.8, rounded to 122;
    // PixToValue(122) leads back to 7.
    if (FPixelsPerStep <= 0)
        return 0;
    // 64-bit difference: a scale wider than 2^31 must not wrap around.
    return RoundToInt(double(std::int64_t(Value) - FMin) * FPixelsPerStep);
}

int TmkRangeSlider::PixToValue(int Pix) const
{
    if (FPixelsPerStep <= 0)
        return FMin;
    return RoundToInt(std::nearbyint(Pix / FPixelsPerStep) + FMin);
}

// ---------------------------------------------------------------------------
// Thumbs

void TmkRangeSlider::LoadThumbPoints(TmkThumbStyle Style)
{
    FThumbPoints.Points.clear();
    FThumbPoints = ThumbTemplate(Style);
}

void TmkRangeSlider::BuildThumbs()
{
    LoadThumbPoints(FThumbStyle);
    const TmkThumbTurn turn = ThumbTurn(FOrientation, FTickStyle);
    BuildThumbImage(*FMinThumb, TransformPoints(FThumbPoints, turn.MinMirrored, FScaleFactor, turn.Quarters),
                    palette());
    BuildThumbImage(*FMaxThumb, TransformPoints(FThumbPoints, !turn.MinMirrored, FScaleFactor, turn.Quarters),
                    palette());
    if (FOrientation == rsHorizontal)
        SetConstraints({50, 10});
    else
        SetConstraints({10, 50});
}

void TmkRangeSlider::DrawMinThumb(TCanvas& ACanvas)
{
    FMinThumb->Draw(ACanvas, FRullerRect, ValueToPix(FMinPosition) - 1, FOrientation);
}

void TmkRangeSlider::DrawMaxThumb(TCanvas& ACanvas)
{
    FMaxThumb->Draw(ACanvas, FRullerRect, ValueToPix(FMaxPosition), FOrientation);
}

// ---------------------------------------------------------------------------
// Painting

void TmkRangeSlider::Paint()
{
    TBitmap buffer(Width(), Height(), palette());
    TCanvas& c = buffer.Canvas();
    c.Brush.Color = Color();
    c.FillRect({0, 0, buffer.Width(), buffer.Height()});
    // The ruler goes first because the thumbs lie over it and read the rectangle and scale it
    // refreshes.
    DrawRuller(c);
    FMinThumb->SetInitialDrawing(true);
    DrawMinThumb(c);
    FMaxThumb->SetInitialDrawing(true);
    DrawMaxThumb(c);
    const TRect clip = Canvas().ClipRect();
    Canvas().CopyRect(clip, c, clip);
}

void TmkRangeSlider::DrawRuller(TCanvas& ACanvas)
{
    UpdateRuller();
    // A control too small for two thumbs gets a zero or negative length, for which no bitmap can
    // be made.
    if (FRullerLength <= 0)
        return;
    const bool horizontal = FOrientation == rsHorizontal;
    TBitmap ruller(horizontal ? FRullerLength : FRullerWidth, horizontal ? FRullerWidth : FRullerLength, palette());
    TCanvas& c = ruller.Canvas();
    c.Brush.Color = cl3DLight;
    TRect body{0, 0, ruller.Width(), ruller.Height()};
    c.FillRect(body);
    Frame3D(c, body, clBtnShadow, clBtnHighlight, 1);
    DrawTicks(c);
    ACanvas.Draw(FRullerRect.Left, FRullerRect.Top, ruller);
}

std::vector<TmkTick> TmkRangeSlider::Ticks() const
{
    return RullerTicks(FMin, FMax, RullerTickStep(FRullerLength, FMin, FMax, FFrequency));
}

void TmkRangeSlider::DrawTicks(TCanvas& ACanvas)
{
    ACanvas.Pen.Color = clBtnShadow;
    ACanvas.Brush.Color = clBlack;
    // The cast loses nothing: the first tick is Min moved toward zero and the rest stay below Max.
    for (const TmkTick& tick : Ticks())
        ACanvas.Ellipse(TickRect(ValueToPix(int(tick.Value)), tick.Major, FRullerWidth, FOrientation));
}

void TmkRangeSlider::changeEvent(QEvent* e)
{
    TCustomControl::changeEvent(e);
    // The thumb images hold resolved system colours.
    if (e->type() == QEvent::PaletteChange && FMinThumb) {
        BuildThumbs();
        update();
    }
}

// ---------------------------------------------------------------------------
// Mouse and keyboard

void TmkRangeSlider::MouseDown(TMouseButton Button, TShiftState, int X, int Y)
{
    if (!Focused())
        SetFocus();
    if (Button != mbLeft)
        return;
    if (FMinThumb->MyPoint(X, Y)) {
        FDragThumb = FMinThumb.get();
        FDragOffset = ValueToPix(FMinPosition);
    } else if (FMaxThumb->MyPoint(X, Y)) {
        FDragThumb = FMaxThumb.get();
        FDragOffset = ValueToPix(FMaxPosition);
    } else {
        FDragThumb = nullptr;
        return;
    }
    // The offset keeps the thumb from jumping to the pointer and absorbs the ruler's distance from
    // the control's edge. Pixel 122 pressed at X 130 gives -8; moving to X 147 then asks for pixel
    // 139, value 8 at 17.4 pixels a step.
    FDragOffset -= AlongRuller(X, Y);
    FDragging = true;
    FGenerateChangeEvent = false;
    FOldMinPos = FMinPosition;
    FOldMaxPos = FMaxPosition;
}

void TmkRangeSlider::MouseMove(TShiftState Shift, int X, int Y)
{
    if (!FDragging || !FDragThumb)
        return;
    const int oldMax = FMaxPosition, oldMin = FMinPosition;
    const int v = PixToValue(SaturateToInt(std::int64_t(AlongRuller(X, Y)) + FDragOffset));
    const bool dragsMin = FDragThumb == FMinThumb.get();
    if (!(Shift & ssShift)) {
        dragsMin ? SetMinPosition(v) : SetMaxPosition(v);
        return;
    }
    // The other thumb moves by the same distance: with 2 and 5, dragging the minimum to 4 gives w
    // = 7. Dragging it to 8 gives 11, past a maximum of 10, and the whole move is dropped, since
    // clamping one thumb would narrow the range.
    const std::int64_t w = dragsMin ? std::int64_t(oldMax) + v - oldMin : std::int64_t(oldMin) + v - oldMax;
    if (v < FMin || v > FMax || w < FMin || w > FMax)
        return;
    if (dragsMin)
        MovePair(FMinThumb.get(), v, int(w));
    else
        MovePair(FMaxThumb.get(), v, int(w));
}

// Writes the lead thumb's position first, so its events come first, unless
// the other thumb still stands in its way: then the other goes first, so that
// no write is clamped and the range keeps its width.
void TmkRangeSlider::MovePair(TmkThumbBitmap* lead, int leadValue, int otherValue)
{
    if (lead == FMinThumb.get()) {
        // With 2 and 5 going to 7 and 10, writing 7 first would be clamped to 5; raising the
        // maximum to 10 makes room.
        if (leadValue > FMaxPosition) {
            SetMaxPosition(otherValue);
            SetMinPosition(leadValue);
        } else {
            SetMinPosition(leadValue);
            SetMaxPosition(otherValue);
        }
    } else {
        if (leadValue < FMinPosition) {
            SetMinPosition(otherValue);
            SetMaxPosition(leadValue);
        } else {
            SetMaxPosition(leadValue);
            SetMinPosition(otherValue);
        }
    }
}

void TmkRangeSlider::MouseUp(TMouseButton, TShiftState, int, int)
{
    // Only a release that ends a drag counts: a plain click changed nothing.
    const bool endsDrag = FDragging;
    FDragging = false;
    if (!endsDrag)
        return;
    // Reopened even when the drag moved nothing, so later writes by the
    // program report OnChange again.
    FGenerateChangeEvent = true;
    // One OnChange stands for the whole drag; a thumb taken away and put back reports nothing.
    if ((FOldMinPos != FMinPosition || FOldMaxPos != FMaxPosition) && OnChange)
        OnChange(this);
}

void TmkRangeSlider::KeyDown(std::uint16_t& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    FGenerateChangeEvent = true;
    // Values grow downwards on a vertical ruler, so Up has to lower the value for the thumb to
    // follow the arrow.
    const int step = FOrientation == rsHorizontal ? 1 : -1;
    int delta;
    switch (Key) {
    case VK_LEFT:
    case VK_DOWN: delta = -step; break;
    case VK_UP:
    case VK_RIGHT: delta = step; break;
    default: return;
    }
    const TmkMoveThumbs which = (Shift & ssShift) ? mtBothThumbs : (Shift & ssCtrl) ? mtMaxThumb : mtMinThumb;
    MoveThumbs(which, delta);
}

void TmkRangeSlider::MoveThumbs(TmkMoveThumbs Which, int Delta)
{
    const int min = SaturateToInt(std::int64_t(FMinPosition) + Delta);
    const int max = SaturateToInt(std::int64_t(FMaxPosition) + Delta);
    switch (Which) {
    case mtMinThumb: SetMinPosition(min); break;
    case mtMaxThumb: SetMaxPosition(max); break;
    case mtBothThumbs:
        // Tested before either write, so the pair moves whole or not at all: 0 and 5 with a lower
        // bound of 0 ignore a step of -1. Both limits are checked for both thumbs because
        // positions stored while quiet may be out of order or out of bounds.
        if (std::int64_t(FMinPosition) + Delta >= FMin && std::int64_t(FMaxPosition) + Delta <= FMax
            && std::int64_t(FMinPosition) + Delta <= FMax && std::int64_t(FMaxPosition) + Delta >= FMin)
            MovePair(FMinThumb.get(), min, max);
        break;
    }
}

void TmkRangeSlider::DoKeyDown(std::uint16_t& Key, TShiftState Shift) { KeyDown(Key, Shift); }

void TmkRangeSlider::Dispatch(TMessage& message)
{
    // Claims the arrow keys, which a dialog would otherwise use to move the focus between
    // controls.
    if (message.Msg == WM_GETDLGCODE) {
        message.Result = DLGC_WANTARROWS;
        return;
    }
    TCustomControl::Dispatch(message);
}
