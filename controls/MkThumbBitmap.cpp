/*
 * Moves a slider thumb across a canvas: each drawing puts back the pixels saved last time, saves
 * those under the new place, then paints the picture over them. BkgRect links two drawings, since
 * the rectangle saved now is the one restored next, and MyPoint tests against it too.
 * SetInitialDrawing(true) has to come before the first Draw, because only that branch gives the
 * background bitmap its size.
 */
#include "controls/MkThumbBitmap.h"

TmkThumbBitmap::TmkThumbBitmap() : FBkg(std::make_unique<TBitmap>()) { SetTransparent(true); }

TmkThumbBitmap::~TmkThumbBitmap() = default;

bool TmkThumbBitmap::MyPoint(int X, int Y) const { return PtInRect(BkgRect, {X, Y}); }

void TmkThumbBitmap::SaveBackground(TCanvas& ACanvas, const TRect& Ruller, int Value, TmkOrientation Orientation)
{
    const TPoint anchor = ThumbAnchor(Ruller, Value, Orientation);
    const int left = anchor.x - FOrigin.x, top = anchor.y - FOrigin.y;
    // With the anchor at x = 50, an origin x of 5 and a width of 11, this spans 45 to 56.
    BkgRect = {left, top, left + Width(), top + Height()};
    FBkg->Canvas().CopyRect({0, 0, FBkg->Width(), FBkg->Height()}, ACanvas, BkgRect);
}

void TmkThumbBitmap::Draw(TCanvas& ACanvas, const TRect& Ruller, int Value, TmkOrientation Orientation)
{
    if (FInitialDrawing) {
        FBkg->SetSize(Width(), Height());
        FInitialDrawing = false;
    } else {
        ACanvas.CopyRect(BkgRect, FBkg->Canvas(), {0, 0, FBkg->Width(), FBkg->Height()});
    }
    // Must follow the restore: where old and new places overlap, the old thumb would otherwise be
    // saved as background.
    SaveBackground(ACanvas, Ruller, Value, Orientation);
    ACanvas.Draw(BkgRect.Left, BkgRect.Top, *this);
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

void BuildThumbImage(TmkThumbBitmap& thumb, const TmkPointsArray& points, const QPalette& palette)
{
    const TPoint size = PointsExtent(points);
    thumb.Canvas().SetPalette(palette);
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
    // A copy moved one down uncovers the top edge, one moved right the left edge; the negative
    // shifts uncover bottom and right.
    static constexpr Pass passes[] = {
        {0, 1, clBtnHighlight}, {1, 0, clBtnHighlight}, {0, -1, clBtnShadow}, {-1, 0, clBtnShadow}};
    TBitmap scratch(size.x, size.y, palette);
    TCanvas& c = scratch.Canvas();
    for (const Pass& pass : passes) {
        scratch.SetTransparent(true);
        scratch.SetTransparentColor(clRed);
        c.Brush.Color = clRed;
        c.FillRect({0, 0, size.x, size.y});
        c.Pen.Color = c.Brush.Color = pass.color;
        c.Polygon(points.Points);
        // Red is transparent here, so overpainting with it leaves just the uncovered band to land
        // on the face.
        c.Pen.Color = c.Brush.Color = clRed;
        c.Polygon(Shifted(points.Points, pass.dx, pass.dy));
        face.Draw(0, 0, scratch);
    }
    thumb.SetOrigin(points.Origin);
}
