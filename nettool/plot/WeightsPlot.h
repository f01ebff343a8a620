#pragma once
// A plastic run's figure: the plastic weights' distribution at the
// snapshots, one curve each from light (early) to dark (late), then the mean
// excitatory weight and the firing rate over simulated time. The same size
// and look as the raster's; every plot area has a fixed place.
#include <QColor>
#include <QRectF>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/Plasticity.h"
#include "nettool/plot/NetCharts.h"
#include "nettool/plot/RasterPlot.h"

class QGraphicsScene;

namespace WeightsLayout {
constexpr QSize Size = NetCharts::FigureSize;
constexpr QRectF HistogramArea(90, 75, 860, 370);
// The snapshots' legend: a row between the title and the histograms.
constexpr double LegendY = 47;
constexpr QRectF MeanArea(90, 560, 860, 130);
constexpr QRectF RateArea(90, 780, 860, 150);
// More curves than this over one another stop being told apart; seven
// split a run's snapshots evenly when their intervals are a multiple of six
// (60 minutes, 24 hours), and four of them labelled are every other one.
constexpr std::size_t MostCurves = 7;
constexpr std::size_t MostLabels = 4;
// A point per half-pixel: a simulated day has 86400 periods, a point each
// made a 2.2 MB SVG (0.23 MB reduced) that showed nothing more.
constexpr std::size_t MostTimePoints = 2 * std::size_t(MeanArea.width());
} // namespace WeightsLayout

namespace WeightsColors {
// The snapshots' curves go from Early to Late; the mean weight is Late too.
constexpr QColor Early(253, 174, 97);
constexpr QColor Late(127, 39, 4);
constexpr QColor MeanWeight = Late;
constexpr QColor Rate = RasterColors::Rate;
} // namespace WeightsColors

// Which of count snapshots are drawn, in order: all of them up to most, else
// most spread evenly; the first and the last always.
std::vector<std::size_t> SnapshotsDrawn(std::size_t count, std::size_t most = WeightsLayout::MostCurves);

// A simulated time as the legend shows it: "0 s", "90 s", "10 min", "1.5 h".
std::string TimeLabel(std::uint64_t ms);

// Lays the figure out on scene; returns the picture's size in pixels.
QSize BuildWeightsFigure(const std::string& caption, const net::TPlasticityRecord& record, QGraphicsScene& scene);

// The figure into file, by its extension: "" or the one line that says why not.
std::string DrawWeights(const std::string& file, const std::string& caption, const net::TPlasticityRecord& record);
