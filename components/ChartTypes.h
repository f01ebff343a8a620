#pragma once
// Settings and items of the strip chart, kept free of widgets so that the
// painter and the tests can use them on their own.
#include <QString>
#include <array>

#include "base/Colors.h"
#include "base/Font.h"

enum TScalePlace { spBottom, spLeft, spRight };
enum TJustify { jsLeft, jsCenter, jsRight };
// Where a caption hangs: a corner or edge centre of its reference box (the
// whole chart for the chart caption, the axis line for a scale caption).
enum TCaptionAnchor { caTopLeft, caTopCenter, caTopRight, caBottomLeft, caBottomCenter, caBottomRight };
// ssFlying: the data area floats over the background on a drop shadow.
enum TShadowStyle { ssNone, ssFlying };
// The chart takes no mouse action: no zooming, no panning.
enum TMouseAction { maNone };
enum TPenStyle { psSolid, psDash, psDot };

// Offsets are in pixels, x to the right and y down, from the anchor point.
// Justification aligns the text's left edge, centre or right edge on the
// point; a top anchor hangs the text below the point, a bottom anchor stands
// it above. A caption is kept inside the chart.
struct TChartCaption {
    QString Text;
    TJustify Justify = jsLeft;
    TCaptionAnchor Anchor = caTopLeft;
    int OffsetX = 0;
    int OffsetY = 0;
    bool operator==(const TChartCaption&) const = default;
};

struct TChartScale {
    double RangeLow = 0;
    double RangeHigh = 1;
    bool Visible = false;
    TScalePlace Place = spLeft;
    TChartCaption Caption;
    int MinTicks = 3;
    bool NumericLabels = true;
    TFontSettings Font; // labels and caption
    bool operator==(const TChartScale&) const = default;
};

// Vertical marker line at PosX, in the data units of its layer's X scale.
struct TCrossHair {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    int Layer = 1;
    double PosX = 0;
    bool Visible = false;
    bool operator==(const TCrossHair&) const = default;
};
using TCrossHairs = std::array<TCrossHair, 4>;

struct TChartMargins {
    int Left = 50;
    int Right = 20;
    int Top = 20;
    int Bottom = 40;
    bool operator==(const TChartMargins&) const = default;
};

constexpr int ChartLayers = 4;

// Everything the chart's frame, scales and captions depend on; the cached
// image is rebuilt whenever this changes.
struct TChartLook {
    std::array<TChartScale, ChartLayers> ScalesX;
    std::array<TChartScale, ChartLayers> ScalesY;
    TChartCaption Caption;
    TFontSettings CaptionFont;
    TChartMargins Margins;
    TShadowStyle ShadowStyle = ssFlying;
    TColor ShadowColor = clGray;
    TColor ShadowBkgColor = clSilver;
    TColor DataBkgColor = clWhite;
    TColor FrameColor = clBlack;
    bool operator==(const TChartLook&) const = default;
};

enum TChartItemKind { ciMoveTo, ciDrawTo };

// One recorded pen action, in data coordinates of its layer, with the pen
// colour and width in force when it was added.
struct TChartItem {
    TChartItemKind Kind;
    double X;
    double Y;
    TColor Color;
    int Width;
    int Layer;
    bool operator==(const TChartItem&) const = default;
};
