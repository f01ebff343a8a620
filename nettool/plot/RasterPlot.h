#pragma once
// The network's figure, after the 2003 paper's: the raster (one dot per
// spike, or past net::RasterMarkerLimit a density image), the population
// rate per ms under it, and the rate's power spectrum with the alpha and
// gamma bands shaded. Every plot area has a fixed place, so a picture's
// pixels can be checked against the numbers it shows.
#include <QColor>
#include <QRectF>
#include <QSize>
#include <string>

#include "net/Rhythm.h"
#include "nettool/plot/NetCharts.h"

class QGraphicsScene;

namespace RasterLayout {
constexpr QSize Size = NetCharts::FigureSize;
// One density cell per pixel of the raster's area.
constexpr QRectF RasterArea(90, 60, 860, 420);
constexpr QRectF RateArea(90, 540, 860, 110);
constexpr QRectF SpectrumArea(90, 740, 860, 190);
constexpr double SpectrumMaxHz = 100;
} // namespace RasterLayout

namespace RasterColors {
constexpr QColor Spike(0, 0, 0);
constexpr QColor Rate(0, 0, 200);
constexpr QColor Power(120, 0, 60);
constexpr QColor Alpha(200, 220, 255);
constexpr QColor Gamma(255, 225, 185);
} // namespace RasterColors

// Lays the figure out on scene; returns the picture's size in pixels.
QSize BuildRasterFigure(const std::string& caption, const net::TRasterCollector& raster, QGraphicsScene& scene);

// The figure into file, by its extension: "" or the one line that says why not.
std::string DrawRaster(const std::string& file, const std::string& caption, const net::TRasterCollector& raster);
