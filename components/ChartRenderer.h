#pragma once
// The strip chart's image, kept up to date incrementally in three layers:
// the background (frame, scales, captions), the trace (background and every
// item drawn so far) and the markers on their own transparent layer. The
// shown image is the trace with the markers over it, brought up to date only
// where something changed. No widget: it works on images alone.
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <optional>
#include <span>
#include <vector>

#include "components/ChartPainter.h"
#include "components/ChartTypes.h"

// An image no one else holds: it cannot be copied and hands out only deep
// copies and views that never share its pixels, and every write checks that
// it is unshared. A shallow copy would make a write through bits() detach
// it, and a painter kept open on it would then draw into the orphan.
class TSoleImage {
public:
    TSoleImage() = default;
    TSoleImage(const TSoleImage&) = delete;
    TSoleImage& operator=(const TSoleImage&) = delete;

    // A new image (closing the painter); its pixels are undefined.
    void Reset(QSize size, QImage::Format format);
    bool IsNull() const { return FImage.isNull(); }
    QSize Size() const { return FImage.size(); }
    QImage::Format Format() const { return FImage.format(); }

    // A deep copy.
    QImage Copy() const { return FImage.copy(); }
    // The pixels as a read-only image that shares nothing with this one: for
    // a call that reads them at once and keeps nothing, since it goes stale
    // with the next write and invalid with the next Reset.
    QImage View() const;

    // Writers: each throws std::logic_error if the pixels were shared.
    // A painter on the image, begun at the first call and kept open until
    // ClosePainter or Reset.
    QPainter& Painter();
    bool PainterOpen() const { return FPainter.has_value(); }
    void ClosePainter() { FPainter.reset(); }
    // CopyPixels from another image into this one.
    void CopyFrom(const QImage& from, QRect r);
    // The first byte of row y, for writing.
    uchar* Row(int y);
    qsizetype BytesPerLine() const { return FImage.bytesPerLine(); }

private:
    void CheckUnshared() const;

    QImage FImage;
    std::optional<QPainter> FPainter;
};

// What the items drawn on the trace cover, kept as a few boxes that hold
// every pixel they changed; past MaxBoxes boxes only their bounding box
// grows, so a trace of any length costs bounded bookkeeping.
class TTouchedArea {
public:
    static constexpr std::size_t MaxBoxes = 8192;

    void Add(QRect r);
    void Clear();
    // Every pixel the items covered, as boxes that may overlap.
    std::vector<QRect> Boxes() const;
    // The same as a region.
    QRegion Region() const;

private:
    std::vector<QRect> FBoxes;
    QRect FBounds;
};

class TChartRenderer {
public:
    // Everything the image shows.
    struct TState {
        QSize Size;
        const TChartLook& Look;
        const QPalette& Palette;
        std::span<const TChartItem> Items;
        const TCrossHairs& Hairs;
    };

    // The items drawn so far are gone: the next Render puts the background
    // back under their pixels only.
    void Clear() { FCleared = true; }
    // Brings the image up to date with the state, drawing only the items
    // after the ones already drawn; returns the part of it that changed.
    QRegion Render(const TState& state);

    // The image as last rendered: a copy that shares nothing with it, and a
    // view for a paint (TSoleImage::View).
    QImage Image() const { return FShown.Copy(); }
    QImage View() const { return FShown.View(); }

private:
    bool Rebuild(const TState& state);
    QRegion PutBackTheBackground();
    void DrawNewItems(const TState& state, QRegion& changed);
    QRegion UpdateShown(const TState& state, QRegion changed);

    QImage FBackground;
    TSoleImage FTrace; // its painter stays open between renders
    TChartLook FLook;
    qint64 FPaletteKey = 0;
    bool FValid = false;
    std::size_t FDrawn = 0; // items already on the trace
    TChartPen FPen;         // pen after the last drawn item
    bool FCleared = false;  // the items on the trace were cleared since
    TTouchedArea FTouched;
    std::vector<QRect> FFresh; // this render's new segments

    QImage FMarks;                 // the markers alone, on transparent
    std::vector<int> FMarkColumns; // columns of FMarks with a marker pixel, ascending
    TCrossHairs FShownHairs;       // markers on FMarks
    TSoleImage FShown;
    bool FShownValid = false;
};
