#pragma once
// The strip chart: four layers of X/Y scales, a pen that records items in
// data coordinates, and four vertical markers. It draws on request
// (ShowGraf, or when the window system asks for a repaint), and each
// repaint draws only the items added since the last one.
//
// Settings are plain structs reached by reference and read at the next
// repaint:
//   chart->Scale1X().RangeHigh = 1000;
//   chart->CrossHair1().PosX = 1;
//   chart->Margins().Right = 50;
#include <QImage>
#include <vector>

#include "components/ChartRenderer.h"
#include "components/ChartTypes.h"
#include "components/CycleDrawing.h"
#include "sim/SimChart.h"
#include "platform/ControlBase.h"

class TRChart : public TControlBase, public zandor::TSimChart, public TPenChart {
    Q_OBJECT
public:
    explicit TRChart(QWidget* parent = nullptr);
    ~TRChart() override;
    TRChart(const TRChart&) = delete;
    TRChart& operator=(const TRChart&) = delete;

    // --- Scales: layer 1..4; any other layer throws std::out_of_range.
    TChartScale& ScaleX(int layer);
    TChartScale& ScaleY(int layer);
    const TChartScale& ScaleX(int layer) const;
    const TChartScale& ScaleY(int layer) const;
    TChartScale& Scale1X() { return ScaleX(1); }
    TChartScale& Scale1Y() { return ScaleY(1); }
    TChartScale& Scale2X() { return ScaleX(2); }
    TChartScale& Scale2Y() { return ScaleY(2); }
    TChartScale& Scale3X() { return ScaleX(3); }
    TChartScale& Scale3Y() { return ScaleY(3); }
    TChartScale& Scale4X() { return ScaleX(4); }
    TChartScale& Scale4Y() { return ScaleY(4); }
    // Sets both ranges of a layer.
    void SetRange(int layer, double xlo, double ylo, double xhi, double yhi);

    // --- Look.
    TChartCaption& Caption() { return FLook.Caption; }
    TFontSettings& CaptionFont() { return FLook.CaptionFont; }
    TChartMargins& Margins() { return FLook.Margins; }
    TShadowStyle ShadowStyle() const { return FLook.ShadowStyle; }
    void SetShadowStyle(TShadowStyle style) { FLook.ShadowStyle = style; }
    TColor ShadowColor() const { return FLook.ShadowColor; }
    void SetShadowColor(TColor color) { FLook.ShadowColor = color; }
    TColor ShadowBkgColor() const { return FLook.ShadowBkgColor; }
    void SetShadowBkgColor(TColor color) { FLook.ShadowBkgColor = color; }
    TMouseAction MouseAction() const { return FMouseAction; }
    void SetMouseAction(TMouseAction action) { FMouseAction = action; }

    // --- Markers 1..4; any other number throws std::out_of_range.
    TCrossHair& CrossHair(int n);
    TCrossHair& CrossHair1() { return CrossHair(1); }
    TCrossHair& CrossHair2() { return CrossHair(2); }
    TCrossHair& CrossHair3() { return CrossHair(3); }
    TCrossHair& CrossHair4() { return CrossHair(4); }

    // --- Item list. Grows in blocks of AllocSize items (at least 1).
    int AllocSize() const { return FAllocSize; }
    void SetAllocSize(int size);
    // On: every MoveTo, DrawTo and ClearGraf repaints. Off (the default):
    // only ShowGraf and the window system's repaints do.
    bool AutoRedraw() const { return FAutoRedraw; }
    void SetAutoRedraw(bool on) { FAutoRedraw = on; }
    // New items go on this layer (1..4, default 1).
    int ActiveLayer() const { return FActiveLayer; }
    void SetActiveLayer(int layer);
    TColor DataColor() const { return FDataColor; }
    int LineWidth() const { return FLineWidth; }

    // The simulation's drawing interface. A line width is taken into
    // 1..MaxLineWidth.
    static constexpr int MaxLineWidth = 65536;
    void DrawCycle(const zandor::TCycleRecord& r, float tau) override { DrawCycleTraces(*this, r, tau); }
    void SetDataColor(TColor color) override { FDataColor = color; }
    void SetLineWidth(int width) override;
    void MoveTo(double x, double y) override;
    void DrawTo(double x, double y) override;
    void ClearGraf() override;
    // Brings the image up to date (items, markers, settings) and repaints.
    void ShowGraf() override;

    // --- Read-only views, for the window's tests and the screenshot tool.
    const std::vector<TChartItem>& Items() const { return FItems; }
    // What the chart last showed, as a copy that shares nothing with it.
    QImage Image() const { return FRenderer.Image(); }
    // The current state drawn from nothing, bypassing every cache.
    QImage RenderFromScratch() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TChartLook FLook;
    TCrossHairs FCrossHairs;
    TMouseAction FMouseAction = maNone;
    std::vector<TChartItem> FItems;
    int FAllocSize = 1000;
    bool FAutoRedraw = false;
    int FActiveLayer = 1;
    TColor FDataColor = clBlack;
    int FLineWidth = 1;
    TChartRenderer FRenderer;
    // ShowGraf repaints what it has just rendered: that paint need not
    // render again.
    bool FInShowGrafRepaint = false;

    void Append(TChartItemKind kind, double x, double y);
    // Brings the image up to date; returns the part of it that changed.
    QRegion Render();
};
