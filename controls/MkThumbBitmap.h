#pragma once
// The range slider's thumb: its picture and the background under it.
#include <memory>

#include "controls/MkRangeSliderGeometry.h"
#include "platform/Exception.h"
#include "platform/Graphics.h"

class EmkRangeSlider : public Exception {
public:
    using Exception::Exception;
};

// One thumb's picture (clRed is transparent), its anchor, and the background
// saved under it at its last drawing.
class TmkThumbBitmap : public TBitmap {
public:
    TmkThumbBitmap();
    ~TmkThumbBitmap() override;

    TPoint Origin() const { return FOrigin; }
    void SetOrigin(TPoint p) { FOrigin = p; }
    void SetInitialDrawing(bool on) { FInitialDrawing = on; }

    // Puts back the background of the last drawing (unless InitialDrawing),
    // saves the one under the new place, and draws the thumb there. Value is
    // the anchor's pixel offset from the start of Ruller, the ruler's
    // rectangle on ACanvas.
    void Draw(TCanvas& ACanvas, const TRect& Ruller, int Value, TmkOrientation Orientation);
    // Whether (X, Y) lies in BkgRect (left/top inclusive).
    bool MyPoint(int X, int Y) const;

    TBitmap& Bkg() { return *FBkg; }
    TRect BkgRect;

private:
    void SaveBackground(TCanvas& ACanvas, const TRect& Ruller, int Value, TmkOrientation Orientation);

    TPoint FOrigin;
    std::unique_ptr<TBitmap> FBkg;
    bool FInitialDrawing = false;
};

// Draws a thumb's picture for a transformed outline: the face in clBtnFace
// with a one-pixel 3D edge, clRed (transparent) around it.
void BuildThumbImage(TmkThumbBitmap& thumb, const TmkPointsArray& points, const QPalette& palette);
