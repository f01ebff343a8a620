#pragma once
// TmkRangeSlider: a control that selects a sub-range [MinPosition,
// MaxPosition] of the integers [Min, Max] with two thumbs on a ruler.
//
//   auto* rng = new TmkRangeSlider(panel);
//   rng->SetBounds(40, 9, 468, 32);
//   ReadStoredForm(*rng, [](TmkRangeSlider& s) { s.SetMin(1); s.SetMax(1000); ... });
//   rng->OnMinPosChange = {this, &TForm::rngInputMinPosChange};  // void (TObject*, int)
//
// Writers check, store, then act: Min/Max refuse a value that would break
// Min < Max with EmkRangeSlider; positions are clamped; while the control is
// loading, reading or updating the positions are stored unclamped and the
// bounds fire nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Exception.h"
#include "platform/Graphics.h"

enum TmkOrientation : std::uint8_t { rsHorizontal, rsVertical };
enum TmkTickStyle : std::uint8_t { rsBottomRight, rsTopLeft };
enum TmkThumbStyle : std::uint8_t { rsStandard, rsTriangle, rsCorner, rsArrow };

using TmkPositionChangeEvent = TMethod<TObject*, int>;
// The handler finds the current ruler length in Value and may write another.
using TmkGetRullerLength = TMethod<TObject*, int&>;

struct TmkPointsArray {
    TPoint Origin;
    std::vector<TPoint> Points;
};

class EmkRangeSlider : public Exception {
public:
    using Exception::Exception;
};

class TmkRangeSlider;

// One thumb's picture (clRed is transparent), its anchor, and the background
// saved under it at its last drawing.
class TmkThumbBitmap : public TBitmap {
public:
    TmkThumbBitmap();
    ~TmkThumbBitmap() override;

    TPoint Origin() const { return FOrigin; }
    void SetOrigin(TPoint p) { FOrigin = p; }
    void SetInitialDrawing(bool on) { FInitialDrawing = on; }
    void SetSlider(TmkRangeSlider* slider) { FSlider = slider; }

    // Puts back the background of the last drawing (unless InitialDrawing),
    // saves the one under the new place, and draws the thumb there. Value is
    // the anchor's pixel offset from the ruler's start. Throws EmkRangeSlider
    // "Slider not assigned to bitmap" without a slider, changing nothing.
    void Draw(TCanvas& ACanvas, int Value, TmkOrientation Orientation);
    // Whether (X, Y) lies in BkgRect (left/top inclusive).
    bool MyPoint(int X, int Y) const;

    TBitmap& Bkg() { return *Bkg_; }
    TRect BkgRect;

private:
    void SaveBackground(TCanvas& ACanvas, int Value, TmkOrientation Orientation);

    TmkRangeSlider* FSlider = nullptr;
    TPoint FOrigin;
    std::unique_ptr<TBitmap> Bkg_;
    bool FInitialDrawing = false;
};

// Pure geometry, no drawing.
TmkPointsArray ThumbTemplate(TmkThumbStyle style);
// Mirrors, turns by Quarters quarter turns, moves to non-negative coordinates
// and scales; the argument is left unchanged.
TmkPointsArray TransformPoints(const TmkPointsArray& points, bool Mirrored, int Scale, int Quarters);
// Image size (x = width, y = height) for a point set; the origin does not count.
TPoint PointsExtent(const TmkPointsArray& points);
// Round to nearest, ties to even, saturated to the 32-bit range.
int RoundToInt(double v);
// First of 1, 2, 5, 10, 20, 50... whose spacing on the ruler is at least 5
// pixels; 0 (no ticks) when the ruler has no length.
std::int64_t AutoTickStep(int rullerLength, int Min, int Max);
struct TmkTick {
    std::int64_t Value;
    bool Major;
};
// Ticks from Min truncated to a multiple of step, below Max.
std::vector<TmkTick> RullerTicks(int Min, int Max, std::int64_t step);

class TmkRangeSlider : public TCustomControl {
    Q_OBJECT
public:
    explicit TmkRangeSlider(QWidget* AOwner = nullptr);
    ~TmkRangeSlider() override;

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int MinPosition() const { return FMinPosition; }
    int MaxPosition() const { return FMaxPosition; }
    int Frequency() const { return FFrequency; }
    TmkOrientation Orientation() const { return FOrientation; }
    TmkTickStyle TickStyle() const { return FTickStyle; }
    TmkThumbStyle ThumbStyle() const { return FThumbStyle; }
    void SetMin(int Value);
    void SetMax(int Value);
    void SetMinPosition(int Value);
    void SetMaxPosition(int Value);
    void SetFrequency(int Value);
    void SetOrientation(TmkOrientation Value);
    void SetTickStyle(TmkTickStyle Value);
    void SetThumbStyle(TmkThumbStyle Value);

    TmkPositionChangeEvent OnMinChange;
    TmkPositionChangeEvent OnMaxChange;
    TmkPositionChangeEvent OnMinPosChange;
    TmkPositionChangeEvent OnMaxPosChange;
    TNotifyEvent OnChange;
    TmkGetRullerLength OnGetRullerLength;
    TNotifyEvent OnBeforeChange;

    TRect RullerRect() const { return FRullerRect; }
    int RullerLength() const { return FRullerLength; }
    double PixelsPerStep() const { return FPixelsPerStep; }
    const TmkThumbBitmap& MinThumb() const { return *MinThumb_; }
    const TmkThumbBitmap& MaxThumb() const { return *MaxThumb_; }
    const TmkPointsArray& ThumbPoints() const { return FThumbPoints; }

    // Pixel offset of a value from the ruler's start, and back (unclamped).
    // With no ruler length both give their start: 0 and Min.
    int ValueToPix(int Value) const;
    int PixToValue(int Pix) const;
    void UpdateRuller();

    // Feeds a key press (virtual-key code) to the control as if typed.
    void DoKeyDown(std::uint16_t& Key, TShiftState Shift);
    void Dispatch(TMessage& message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    void changeEvent(QEvent* e) override;

private:
    bool Quiet() const { return ComponentState() & (csReading | csUpdating | csLoading); }
    void FireChange();
    void BoundWritten(const TmkPositionChangeEvent& event, int value);
    void ClampPositions();
    void LoadThumbPoints(TmkThumbStyle Style);
    void BuildThumbs();
    void BuildThumbImage(TmkThumbBitmap& thumb, const TmkPointsArray& points);
    void DrawRuller(TCanvas& ACanvas);
    void DrawTicks(TCanvas& ACanvas);
    void DrawMinThumb(TCanvas& ACanvas);
    void DrawMaxThumb(TCanvas& ACanvas);
    void MoveThumbs(std::uint8_t Which, int Delta);
    void MovePair(TmkThumbBitmap* lead, int leadValue, int otherValue);
    int AlongRuller(int X, int Y) const { return FOrientation == rsHorizontal ? X : Y; }

    int FMaxPosition = 10;
    int FMinPosition = 0;
    int FMax = 10;
    int FMin = 0;
    TmkOrientation FOrientation = rsHorizontal;
    TmkTickStyle FTickStyle = rsBottomRight;
    int FFrequency = 0;
    TmkThumbStyle FThumbStyle = rsStandard;
    int FRullerWidth = 11;

    bool FDragging = false;
    int FDragOffset = 0;
    TmkThumbBitmap* FDragThumb = nullptr;
    int FOldMinPos = 0;
    int FOldMaxPos = 0;
    bool FGenerateChangeEvent = true;
    int FScaleFactor = 3;
    std::unique_ptr<TmkThumbBitmap> MinThumb_;
    std::unique_ptr<TmkThumbBitmap> MaxThumb_;
    TmkPointsArray FThumbPoints;
    TRect FRullerRect;
    double FPixelsPerStep = 0;
    int FRullerLength = 0;
};
