#include "controls/MkRangeSlider.h"

#include <QEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/NiceStep.h"
#include "controls/MkRangeSliderAccessible.h"

namespace {
constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kIntMax = std::numeric_limits<int>::max();

int Saturate(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace

int RoundToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp(std::nearbyint(v), kIntMin, kIntMax));
}

// ---------------------------------------------------------------------------
// Geometry

TmkPointsArray ThumbTemplate(TmkThumbStyle style)
{
    switch (style) {
    case rsTriangle: return {{3, 3}, {{3, 0}, {3, 6}, {0, 3}}};
    case rsCorner: return {{6, 3}, {{0, 0}, {6, 0}, {6, 6}}};
    case rsArrow: return {{7, 4}, {{0, 3}, {3, 3}, {3, 0}, {7, 4}, {3, 8}, {3, 5}, {0, 5}}};
    case rsStandard:
    default: return {{3, 3}, {{0, 0}, {3, 0}, {3, 7}, {0, 4}}};
    }
}

namespace {
TPoint Rotate(TPoint p, int q)
{
    switch (q) {
    case 1: return {-p.y, p.x};
    case 2: return {-p.x, -p.y};
    case 3: return {p.y, -p.x};
    default: return p;
    }
}
} // namespace

TmkPointsArray TransformPoints(const TmkPointsArray& points, bool Mirrored, int Scale, int Quarters)
{
    TmkPointsArray r = points;
    if (Mirrored) {
        r.Origin.x = -r.Origin.x;
        for (auto& p : r.Points)
            p.x = -p.x;
        std::reverse(r.Points.begin(), r.Points.end());
    }
    const int q = ((Quarters % 4) + 4) % 4;
    r.Origin = Rotate(r.Origin, q);
    for (auto& p : r.Points)
        p = Rotate(p, q);
    if (!r.Points.empty()) {
        auto [minX, minY] = std::pair{r.Points[0].x, r.Points[0].y};
        for (auto p : r.Points) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
        }
        const int dx = minX < 0 ? -minX : 0, dy = minY < 0 ? -minY : 0;
        r.Origin = {r.Origin.x + dx, r.Origin.y + dy};
        for (auto& p : r.Points)
            p = {p.x + dx, p.y + dy};
    }
    r.Origin = {r.Origin.x * Scale, r.Origin.y * Scale};
    for (auto& p : r.Points)
        p = {p.x * Scale, p.y * Scale};
    return r;
}

TPoint PointsExtent(const TmkPointsArray& points)
{
    TPoint e{0, 0};
    for (auto p : points.Points)
        e = {std::max(e.x, p.x + 1), std::max(e.y, p.y + 1)};
    return e;
}

std::int64_t AutoTickStep(int rullerLength, int Min, int Max)
{
    const std::int64_t range = std::int64_t(Max) - Min;
    if (rullerLength <= 0 || range <= 0)
        return 0; // no spacing can reach 5 pixels
    // 64-bit: the product stays below about 12 x range, so it cannot overflow.
    return FirstNiceStep({1, 0}, [&](TNiceStep s) { return rullerLength * s.IntValue() / range >= 5; }).IntValue();
}

std::vector<TmkTick> RullerTicks(int Min, int Max, std::int64_t step)
{
    std::vector<TmkTick> ticks;
    if (step <= 0)
        return ticks;
    const std::int64_t major = step >= 100 ? 1000 : step >= 10 ? 100 : 10;
    // 64-bit, so a Max near the 32-bit limit ends the loop instead of overflowing.
    for (std::int64_t v = Min - Min % step; v < Max; v += step)
        ticks.push_back({v, v % major == 0});
    return ticks;
}

// ---------------------------------------------------------------------------
// TmkThumbBitmap

TmkThumbBitmap::TmkThumbBitmap() : Bkg_(std::make_unique<TBitmap>()) { SetTransparent(true); }

TmkThumbBitmap::~TmkThumbBitmap() = default;

bool TmkThumbBitmap::MyPoint(int X, int Y) const { return PtInRect(BkgRect, {X, Y}); }

void TmkThumbBitmap::SaveBackground(TCanvas& ACanvas, int Value, TmkOrientation Orientation)
{
    const TRect r = FSlider->RullerRect();
    const TPoint anchor = Orientation == rsHorizontal ? TPoint{r.Left + Value, r.Top + (r.Bottom - r.Top) / 2}
                                                      : TPoint{r.Left + (r.Right - r.Left) / 2, r.Top + Value};
    const int left = anchor.x - FOrigin.x, top = anchor.y - FOrigin.y;
    BkgRect = {left, top, left + Width(), top + Height()};
    Bkg_->Canvas().CopyRect({0, 0, Bkg_->Width(), Bkg_->Height()}, ACanvas, BkgRect);
}

void TmkThumbBitmap::Draw(TCanvas& ACanvas, int Value, TmkOrientation Orientation)
{
    if (!FSlider)
        throw EmkRangeSlider("Slider not assigned to bitmap");
    if (FInitialDrawing) {
        Bkg_->SetSize(Width(), Height());
        SaveBackground(ACanvas, Value, Orientation);
        FInitialDrawing = false;
    } else {
        ACanvas.CopyRect(BkgRect, Bkg_->Canvas(), {0, 0, Bkg_->Width(), Bkg_->Height()});
        SaveBackground(ACanvas, Value, Orientation);
    }
    ACanvas.Draw(BkgRect.Left, BkgRect.Top, *this);
}

// ---------------------------------------------------------------------------
// TmkRangeSlider: construction and writers

TmkRangeSlider::TmkRangeSlider(QWidget* AOwner) : TCustomControl(AOwner)
{
    SetDoubleBuffered(false);
    SetTabStop(true);
    SetBounds(Left(), Top(), 200, 32);
    MinThumb_ = std::make_unique<TmkThumbBitmap>();
    MinThumb_->SetSlider(this);
    MaxThumb_ = std::make_unique<TmkThumbBitmap>();
    MaxThumb_->SetSlider(this);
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

void TmkRangeSlider::SetMinPosition(int Value)
{
    if (Value == FMinPosition)
        return;
    if (Quiet()) {
        FMinPosition = Value;
        return;
    }
    if (OnBeforeChange)
        OnBeforeChange(this);
    const int old = FMinPosition;
    FMinPosition = Value < FMin ? FMin : Value > FMaxPosition ? FMaxPosition : Value;
    DrawMinThumb(Canvas());
    if (FMinPosition != old)
        RangeSliderThumbMoved(*this, mkStartThumb);
    if (OnMinPosChange)
        OnMinPosChange(this, FMinPosition);
    FireChange();
}

void TmkRangeSlider::SetMaxPosition(int Value)
{
    if (Value == FMaxPosition)
        return;
    if (Quiet()) {
        FMaxPosition = Value;
        return;
    }
    if (OnBeforeChange)
        OnBeforeChange(this);
    const int old = FMaxPosition;
    FMaxPosition = Value < FMinPosition ? FMinPosition : Value > FMax ? FMax : Value;
    DrawMaxThumb(Canvas());
    if (FMaxPosition != old)
        RangeSliderThumbMoved(*this, mkEndThumb);
    if (OnMaxPosChange)
        OnMaxPosChange(this, FMaxPosition);
    FireChange();
}

void TmkRangeSlider::SetFrequency(int Value)
{
    if (Value == FFrequency || Value < 0)
        return;
    if (OnBeforeChange)
        OnBeforeChange(this);
    FFrequency = Value;
    Refresh();
}

void TmkRangeSlider::SetOrientation(TmkOrientation Value)
{
    if (Value == FOrientation)
        return;
    if (OnBeforeChange)
        OnBeforeChange(this);
    FOrientation = Value;
    if (!(ComponentState() & (csLoading | csUpdating)))
        SetBounds(Left(), Top(), Height(), Width());
    BuildThumbs();
    UpdateRuller();
    Refresh();
}

void TmkRangeSlider::SetTickStyle(TmkTickStyle Value)
{
    if (Value == FTickStyle)
        return;
    if (OnBeforeChange)
        OnBeforeChange(this);
    FTickStyle = Value;
    BuildThumbs();
    UpdateRuller();
    Refresh();
}

void TmkRangeSlider::SetThumbStyle(TmkThumbStyle Value)
{
    if (Value == FThumbStyle)
        return;
    if (OnBeforeChange)
        OnBeforeChange(this);
    FThumbStyle = Value;
    BuildThumbs();
    UpdateRuller();
    Refresh();
}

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
    if ((ComponentState() & csDesigning) || !OnGetRullerLength) {
        FRullerLength = 0;
    } else {
        int length = FRullerLength;
        OnGetRullerLength(this, length);
        FRullerLength = std::max(length, 30);
    }
    const int h = FRullerWidth / 2;
    const TPoint origin = MinThumb_->Origin();
    if (FOrientation == rsHorizontal) {
        const int thumb = MinThumb_->Width();
        if (FRullerLength <= 0)
            FRullerLength = Width() - 2 * thumb - 6;
        else
            SetWidth(FRullerLength + 2 * thumb + 6);
        FRullerRect = {0, 0, FRullerLength, FRullerWidth};
        OffsetRect(FRullerRect, thumb + 3, origin.y > h ? origin.y - h + 2 : 2);
    } else {
        const int thumb = MinThumb_->Height();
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
    int quarters;
    bool minMirrored;
    if (FOrientation == rsHorizontal) {
        quarters = FTickStyle == rsBottomRight ? 0 : 2;
        minMirrored = FTickStyle != rsBottomRight;
    } else {
        quarters = FTickStyle == rsBottomRight ? 3 : 1;
        minMirrored = FTickStyle == rsBottomRight;
    }
    BuildThumbImage(*MinThumb_, TransformPoints(FThumbPoints, minMirrored, FScaleFactor, quarters));
    BuildThumbImage(*MaxThumb_, TransformPoints(FThumbPoints, !minMirrored, FScaleFactor, quarters));
    if (FOrientation == rsHorizontal)
        SetConstraints({50, 10});
    else
        SetConstraints({10, 50});
}

namespace {
std::vector<TPoint> Shifted(const std::vector<TPoint>& points, int dx, int dy)
{
    std::vector<TPoint> r = points;
    for (auto& p : r)
        p = {p.x + dx, p.y + dy};
    return r;
}
} // namespace

void TmkRangeSlider::BuildThumbImage(TmkThumbBitmap& thumb, const TmkPointsArray& points)
{
    const TPoint size = PointsExtent(points);
    thumb.Canvas().SetPalette(palette());
    thumb.SetSize(size.x, size.y);
    thumb.SetTransparentColor(clRed);
    TCanvas& face = thumb.Canvas();
    face.Brush.Color = clRed;
    face.FillRect({0, 0, size.x, size.y});
    face.Pen.Color = face.Brush.Color = clBtnFace;
    face.Polygon(points.Points);

    // Each pass keeps the one-pixel band of the polygon that a shifted copy
    // does not cover; later passes win at the corners.
    struct Pass {
        int dx, dy;
        TColor color;
    };
    static constexpr Pass passes[] = {
        {0, 1, clBtnHighlight}, {1, 0, clBtnHighlight}, {0, -1, clBtnShadow}, {-1, 0, clBtnShadow}};
    TBitmap scratch(size.x, size.y, palette());
    TCanvas& c = scratch.Canvas();
    for (const Pass& pass : passes) {
        scratch.SetTransparent(true);
        scratch.SetTransparentColor(clRed);
        c.Brush.Color = clRed;
        c.FillRect({0, 0, size.x, size.y});
        c.Pen.Color = c.Brush.Color = pass.color;
        c.Polygon(points.Points);
        c.Pen.Color = c.Brush.Color = clRed;
        c.Polygon(Shifted(points.Points, pass.dx, pass.dy));
        face.Draw(0, 0, scratch);
    }
    thumb.SetOrigin(points.Origin);
}

void TmkRangeSlider::DrawMinThumb(TCanvas& ACanvas) { MinThumb_->Draw(ACanvas, ValueToPix(FMinPosition) - 1, FOrientation); }

void TmkRangeSlider::DrawMaxThumb(TCanvas& ACanvas) { MaxThumb_->Draw(ACanvas, ValueToPix(FMaxPosition), FOrientation); }

// ---------------------------------------------------------------------------
// Painting

void TmkRangeSlider::Paint()
{
    TBitmap buffer(Width(), Height(), palette());
    TCanvas& c = buffer.Canvas();
    c.Brush.Color = Color();
    c.FillRect({0, 0, buffer.Width(), buffer.Height()});
    DrawRuller(c);
    MinThumb_->SetInitialDrawing(true);
    DrawMinThumb(c);
    MaxThumb_->SetInitialDrawing(true);
    DrawMaxThumb(c);
    const TRect clip = Canvas().ClipRect();
    Canvas().CopyRect(clip, c, clip);
}

void TmkRangeSlider::DrawRuller(TCanvas& ACanvas)
{
    UpdateRuller();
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

void TmkRangeSlider::DrawTicks(TCanvas& ACanvas)
{
    const std::int64_t step = FFrequency > 0 ? FFrequency : AutoTickStep(FRullerLength, FMin, FMax);
    ACanvas.Pen.Color = clBtnShadow;
    ACanvas.Brush.Color = clBlack;
    const bool horizontal = FOrientation == rsHorizontal;
    for (const TmkTick& tick : RullerTicks(FMin, FMax, step)) {
        const int p = ValueToPix(int(tick.Value));
        const int along = 2, across = tick.Major ? FRullerWidth - 4 : 2;
        const int w = horizontal ? along : across, h = horizontal ? across : along;
        const int left = horizontal ? p - w / 2 : FRullerWidth / 2 - w / 2;
        const int top = horizontal ? FRullerWidth / 2 - h / 2 : p - h / 2;
        ACanvas.Ellipse({left, top, left + w, top + h});
    }
}

void TmkRangeSlider::changeEvent(QEvent* e)
{
    TCustomControl::changeEvent(e);
    // The thumb images hold resolved system colours.
    if (e->type() == QEvent::PaletteChange && MinThumb_) {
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
    if (MinThumb_->MyPoint(X, Y)) {
        FDragThumb = MinThumb_.get();
        FDragOffset = ValueToPix(FMinPosition);
    } else if (MaxThumb_->MyPoint(X, Y)) {
        FDragThumb = MaxThumb_.get();
        FDragOffset = ValueToPix(FMaxPosition);
    } else {
        FDragThumb = nullptr;
        return;
    }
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
    const int v = PixToValue(Saturate(std::int64_t(AlongRuller(X, Y)) + FDragOffset));
    const bool dragsMin = FDragThumb == MinThumb_.get();
    if (!(Shift & ssShift)) {
        dragsMin ? SetMinPosition(v) : SetMaxPosition(v);
        return;
    }
    const std::int64_t w = dragsMin ? std::int64_t(oldMax) + v - oldMin : std::int64_t(oldMin) + v - oldMax;
    if (v < FMin || v > FMax || w < FMin || w > FMax)
        return;
    if (dragsMin)
        MovePair(MinThumb_.get(), v, int(w));
    else
        MovePair(MaxThumb_.get(), v, int(w));
}

// Writes the lead thumb's position first, so its events come first, unless
// the other thumb still stands in its way: then the other goes first, so that
// no write is clamped and the range keeps its width.
void TmkRangeSlider::MovePair(TmkThumbBitmap* lead, int leadValue, int otherValue)
{
    if (lead == MinThumb_.get()) {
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
    if ((FOldMinPos != FMinPosition || FOldMaxPos != FMaxPosition) && OnChange)
        OnChange(this);
}

void TmkRangeSlider::KeyDown(std::uint16_t& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    FGenerateChangeEvent = true;
    const int step = FOrientation == rsHorizontal ? 1 : -1;
    int delta;
    switch (Key) {
    case VK_LEFT:
    case VK_DOWN: delta = -step; break;
    case VK_UP:
    case VK_RIGHT: delta = step; break;
    default: return;
    }
    const std::uint8_t which = (Shift & ssShift) ? 2 : (Shift & ssCtrl) ? 1 : 0;
    MoveThumbs(which, delta);
}

void TmkRangeSlider::MoveThumbs(std::uint8_t Which, int Delta)
{
    const int min = Saturate(std::int64_t(FMinPosition) + Delta);
    const int max = Saturate(std::int64_t(FMaxPosition) + Delta);
    switch (Which) {
    case 0: SetMinPosition(min); break;
    case 1: SetMaxPosition(max); break;
    case 2:
        if (std::int64_t(FMinPosition) + Delta >= FMin && std::int64_t(FMaxPosition) + Delta <= FMax &&
            std::int64_t(FMinPosition) + Delta <= FMax && std::int64_t(FMaxPosition) + Delta >= FMin)
            MovePair(MinThumb_.get(), min, max);
        break;
    default: break;
    }
}

void TmkRangeSlider::DoKeyDown(std::uint16_t& Key, TShiftState Shift) { KeyDown(Key, Shift); }

void TmkRangeSlider::Dispatch(TMessage& message)
{
    if (message.Msg == WM_GETDLGCODE) {
        message.Result = DLGC_WANTARROWS;
        return;
    }
    TCustomControl::Dispatch(message);
}
