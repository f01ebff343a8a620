#pragma once
// Draws the strip chart onto a QImage in three stages: the background (frame,
// shadow, scales, captions), the items in order, the markers on top. Drawing
// a run of items continues from the pen the previous run left, so drawing
// items in pieces gives the same pixels as drawing them at once.
#include <QImage>
#include <QPalette>
#include <vector>

#include "components/ChartTypes.h"

// The pen between runs of items, in data coordinates.
struct TChartPen {
    double X = 0;
    double Y = 0;
};

// One segment with an aliased, square-capped pen of the given width; the
// same pixels as QPainter::drawLine with that pen, sooner for a level one.
void DrawSegment(class QPainter& painter, QPoint a, QPoint b, const QColor& color, int width);

class TChartPainter {
public:
    TChartPainter(const TChartLook& look, const QPalette& palette);

    void DrawBackground(QImage& image) const;
    // Appends to touched, when given, a rectangle for each segment drawn:
    // together they hold every pixel it changed.
    void DrawItems(QImage& image, const TChartItem* first, const TChartItem* last, TChartPen& pen,
                   std::vector<QRect>* touched = nullptr) const;
    // The same with a painter the caller keeps open on the image between
    // runs, made ready by BeginItems: beginning one costs more than the two
    // segments of a tick.
    void BeginItems(class QPainter& painter, QSize size) const;
    void DrawItems(class QPainter& painter, QSize size, const TChartItem* first, const TChartItem* last, TChartPen& pen,
                   std::vector<QRect>* touched = nullptr) const;
    // Opaque lines: on a transparent image they leave exactly the pixels
    // they cover on any other.
    void DrawCrossHairs(QImage& image, const TCrossHairs& hairs) const;

    // All three stages into a new image of the given size.
    QImage DrawAll(QSize size, const std::vector<TChartItem>& items, const TCrossHairs& hairs) const;

private:
    const TChartLook& FLook;
    const QPalette& FPalette;

    QColor Resolve(TColor color) const;
    void DrawScale(class QPainter& painter, const TChartScale& scale, QRect area, QRect bounds) const;
};
