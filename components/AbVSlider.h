#pragma once
// A vertical value slider: a single-valued Value in [ValueFrom, ValueTo]
// with a pointer in a trench, a scale beside it, two name lines above and the
// value with its unit below. Keys: arrows, Page Up/Down, Home, End (steps in
// VSliderGeometry.h), which no menu shortcut takes from it. Mouse: a click on
// the trench takes the value under it, dragging follows; the wheel moves one
// arrow step per notch.
//
// Labels, scale, fonts and bevels are plain structs reached by reference;
// call update() after changing them on a visible slider.
#include "components/ChartTypes.h"
#include "components/VSliderGeometry.h"
#include "platform/ControlBase.h"
#include "platform/Events.h"

struct TSignalSettings {
    QString Name1;
    QString Name2;
    QString ValueFormat = "##0.0";
    QString ValueUnit;
};

// Steps and SubSteps are taken as at least 1, and as no more ticks in all
// than the track has pixels (ScaleDivision).
struct TScaleSettings {
    int Steps = 5;    // labelled intervals
    int SubSteps = 5; // unlabelled intervals within each
    QString ValueFormat = "##0";
    TColor Color = clBlack;
    TColor PointerColor = clLime;
    bool DrawLine = false;   // a line along the ticks
    bool PosLeftTop = false; // scale left of the trench instead of right
    TFontSettings Font{"Arial", 11, false, clBlack};
};

enum TBevelStyle { bvNone, bvLowered, bvRaised };

// Width and Spacing are taken as at least 0, and as no more together than
// half the framed box's shorter side (BevelFrame).
struct TBevelSettings {
    TBevelStyle Style = bvRaised;
    int Spacing = 0;   // between the bevel and what it frames
    bool Line = false; // a dark line around the outside
    int Width = 1;
    TColor Color = clBtnFace; // fill inside the bevel
};

class TAbVSlider : public TControlBase {
    Q_OBJECT
public:
    explicit TAbVSlider(QWidget* parent = nullptr);
    TAbVSlider(const TAbVSlider&) = delete;
    TAbVSlider& operator=(const TAbVSlider&) = delete;

    float Value() const { return FValue; }
    // Clamped into [ValueFrom, ValueTo]; raises OnValueChange if it changed.
    // NaN throws std::invalid_argument.
    void SetValue(float value);
    float ValueFrom() const { return FValueFrom; }
    float ValueTo() const { return FValueTo; }
    // Both throw std::invalid_argument, changing nothing, unless
    // ValueFrom < ValueTo would hold; the value is then clamped.
    void SetValueFrom(float from);
    void SetValueTo(float to);

    TSignalSettings& SignalSettings() { return FSignal; }
    TScaleSettings& ScaleSettings() { return FScale; }
    TFontSettings& FontValue() { return FFontValue; }
    TBevelSettings& BevelOuter() { return FBevelOuter; }
    TBevelSettings& BevelValue() { return FBevelValue; }
    TColor ColorTrench() const { return FColorTrench; }
    void SetColorTrench(TColor color);

    // The value with its format and unit, as the slider shows it.
    QString ValueText() const;

    TNotifyEvent OnValueChange;

    // Where everything stands at the current size and fonts.
    TVSliderLayout Layout() const;

    QSize sizeHint() const override { return {105, 289}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Its keys without a modifier, while they would move the value.
    bool OwnsKey(const QKeyEvent& key) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    float FValue = 0;
    float FValueFrom = 0;
    float FValueTo = 100;
    TSignalSettings FSignal;
    TScaleSettings FScale;
    TFontSettings FFontValue{"System", 13, false, clLime};
    TBevelSettings FBevelOuter;
    TBevelSettings FBevelValue{bvLowered, 0, false, 1, clBlack};
    TColor FColorTrench = clMaroon;
    bool FDragging = false;
    int FGrabOffset = 0; // pointer centre minus the pixel grabbed
    int FWheelDelta = 0; // part of a notch not yet applied

    int PointerY(const TVSliderLayout& l) const;
    void DrawBevel(class QPainter& p, QRect& r, const TBevelSettings& b) const;
    void DrawScale(QPainter& p, const TVSliderLayout& l) const;
    void DrawPointer(QPainter& p, const TVSliderLayout& l) const;
    void DrawValue(QPainter& p, const TVSliderLayout& l) const;
};
