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

#include "controls/MkRangeSliderGeometry.h"
#include "controls/MkThumbBitmap.h"
#include "platform/Controls.h"
#include "platform/Events.h"

using TmkPositionChangeEvent = TMethod<TObject*, int>;
// The handler finds the current ruler length in Value and may write another.
using TmkGetRullerLength = TMethod<TObject*, int&>;

// Which thumbs an arrow key moves.
enum TmkMoveThumbs : std::uint8_t { mtMinThumb, mtMaxThumb, mtBothThumbs };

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
    const TmkThumbBitmap& MinThumb() const { return *FMinThumb; }
    const TmkThumbBitmap& MaxThumb() const { return *FMaxThumb; }
    const TmkPointsArray& ThumbPoints() const { return FThumbPoints; }

    // Pixel offset of a value from the ruler's start, and back (unclamped).
    // With no ruler length both give their start: 0 and Min.
    int ValueToPix(int Value) const;
    int PixToValue(int Pix) const;
    void UpdateRuller();
    // The ticks a paint draws on the ruler as it last stood.
    std::vector<TmkTick> Ticks() const;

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
    void WritePosition(TmkThumb thumb, int Value);
    template <class T>
    bool WriteProperty(T& field, T Value);
    void Rebuild();
    void ClampPositions();
    void LoadThumbPoints(TmkThumbStyle Style);
    void BuildThumbs();
    void DrawRuller(TCanvas& ACanvas);
    void DrawTicks(TCanvas& ACanvas);
    void DrawMinThumb(TCanvas& ACanvas);
    void DrawMaxThumb(TCanvas& ACanvas);
    void MoveThumbs(TmkMoveThumbs Which, int Delta);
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

    static constexpr int FRullerWidth = 11;
    static constexpr int FScaleFactor = 3;

    bool FDragging = false;
    int FDragOffset = 0;
    TmkThumbBitmap* FDragThumb = nullptr;
    int FOldMinPos = 0;
    int FOldMaxPos = 0;
    bool FGenerateChangeEvent = true;
    std::unique_ptr<TmkThumbBitmap> FMinThumb;
    std::unique_ptr<TmkThumbBitmap> FMaxThumb;
    TmkPointsArray FThumbPoints;
    TRect FRullerRect;
    double FPixelsPerStep = 0;
    int FRullerLength = 0;
};
