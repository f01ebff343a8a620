/*
 * Draws a run's spikes as three stacked panels in one scene: the raster, the rate and the rate's
 * power spectrum. DrawRaster sets up the application and the scene, has BuildRasterFigure fill it,
 * then renders it to a file. The rate is computed once and feeds both lower panels. The charts
 * have no background and stay at depth 0, so the density image and the band shading at -1 show
 * through from below, while dots at 1 lie on top.
 */
#include "nettool/plot/RasterPlot.h"

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QValueAxis>
#include <QtCharts/QChart>
#include <algorithm>
#include <cmath>

#include "nettool/plot/NetCharts.h"
#include "sweep/Figures.h"
#include "sweep/plot/PictureFile.h"

using zandor::NiceRange;

namespace {

using namespace RasterLayout;
using namespace NetCharts;

void AddDots(QGraphicsScene& scene, const net::TRasterCollector& r, const TMap& map)
{
    // At least a pixel and a half, so a lone spike shows.
    const double w = std::max(1.5, RasterArea.width() / double(r.Steps()));
    const double h = std::max(1.5, RasterArea.height() / double(r.Neurons()));
    QPainterPath dots;
    // Enlarged boxes can overlap; the default odd-even rule would leave holes where two of them
    // meet.
    dots.setFillRule(Qt::WindingFill);
    // A box has its top left corner at (step, neuron + 1) and grows right and down, so neuron 0
    // stands on the bottom edge of the area. Where the minimum size applies, boxes spill over into
    // later steps and lower neurons.
    for (const auto& [step, neuron] : r.Spikes())
        dots.addRect(map.X(double(step)), map.Y(double(neuron) + 1), w, h);
    auto* item = scene.addPath(dots, Qt::NoPen, RasterColors::Spike);
    item->setZValue(1);
}

// Grey from white (no spike) to black (the fullest cell), one image pixel
// to a cell, scaled without smoothing, in vector output too.
std::uint32_t AddDensity(QGraphicsScene& scene, const net::TRasterCollector& r)
{
    const std::vector<std::uint32_t>& grid = r.Density();
    // The floor of 1 keeps a run without spikes from dividing 0 by 0, and leaves it all white.
    const std::uint32_t most = std::max(1u, *std::max_element(grid.begin(), grid.end()));
    QImage cells(int(r.Cols()), int(r.Rows()), QImage::Format_RGB32);
    for (std::uint32_t c = 0; c < r.Cols(); ++c)
        for (std::uint32_t row = 0; row < r.Rows(); ++row) {
            // Counts lie column by column, row by row within each. With a fullest cell of 4, a
            // count of 1 gives 255 * 0.75 = 191.25, so grey 191.
            const int grey = int(std::lround(255.0 * (1.0 - double(grid[c * r.Rows() + row]) / most)));
            // Image rows run downwards but neurons count upwards, so grid row 0 goes to the bottom
            // line.
            cells.setPixel(int(c), int(r.Rows() - 1 - row), qRgb(grey, grey, grey));
        }
    auto* item = scene.addPixmap(QPixmap::fromImage(cells));
    item->setTransformationMode(Qt::FastTransformation);
    item->setTransform(QTransform::fromScale(RasterArea.width() / cells.width(), RasterArea.height() / cells.height()));
    item->setPos(RasterArea.topLeft());
    item->setZValue(-1);
    return most;
}

void BuildRasterPanel(QGraphicsScene& scene, const std::string& caption, const net::TRasterCollector& r)
{
    const double steps = double(r.Steps()), neurons = double(r.Neurons());
    // A step counts as 1 ms: 500 spikes from 100 neurons in 2000 steps make 500 / 100 / 2 = 2.5
    // Hz.
    const double hz = double(r.SpikeCount()) / neurons / (steps / 1000);
    QString title = QStringLiteral("%1: %2 spikes, %3 Hz per neuron")
                        .arg(QString::fromStdString(caption))
                        .arg(r.SpikeCount())
                        .arg(hz, 0, 'f', 2);
    // AddDensity both draws the image and returns the count shown as black, which the title needs
    // before the chart is made.
    if (r.AsDensity())
        title += QStringLiteral(" (as density: black %1 spikes per pixel)").arg(AddDensity(scene, r));
    else
        AddDots(scene, r, {RasterArea, 0, steps, 0, neurons});
    QChart* chart = NewChart(scene, 0, RateArea.top() - 40, RasterArea, title);
    QValueAxis* x = Axis(chart, Qt::AlignBottom, 0, steps, QStringLiteral("t (ms)"));
    QValueAxis* y = Axis(chart, Qt::AlignLeft, 0, neurons, QStringLiteral("neuron"));
    x->setGridLineVisible(false);
    y->setGridLineVisible(false);
    Attach(chart, x, y);
}

// The rate per ms, averaged over bins when there are more ms than half-pixels.
void BuildRatePanel(QGraphicsScene& scene, const std::vector<double>& rate)
{
    const std::size_t bins = std::min<std::size_t>(rate.size(), std::size_t(RateArea.width()) * 2);
    QList<QPointF> points;
    double most = 0;
    for (std::size_t b = 0; b < bins; ++b) {
        // Whole-number bounds share out the steps without gaps or overlaps: 5 steps in 2 bins give
        // 0 to 2 and 2 to 5. As there are never more bins than steps, each bin holds at least one
        // and the mean never divides by zero.
        const std::size_t from = b * rate.size() / bins, to = (b + 1) * rate.size() / bins;
        double sum = 0;
        for (std::size_t t = from; t < to; ++t)
            sum += rate[t];
        const double mean = sum / double(to - from);
        most = std::max(most, mean);
        points.append({(double(from) + double(to)) / 2, mean});
    }
    QChart* chart = NewChart(scene, RateArea.top() - 40, SpectrumArea.top() - 40, RateArea, {});
    QValueAxis* x = Axis(chart, Qt::AlignBottom, 0, double(rate.size()), QStringLiteral("t (ms)"));
    // A silent run still gets an axis of some height, from the floor of 1.
    QValueAxis* y = Axis(chart, Qt::AlignLeft, 0, NiceRange(0, std::max(most, 1.0), 4).Max,
                         QStringLiteral("rate (spikes/ms)"));
    auto* series = new QLineSeries;
    series->replace(points);
    series->setPen(CurvePen(RasterColors::Rate, 1.2));
    Attach(chart, x, y, series);
}

void AddBand(QGraphicsScene& scene, const TMap& map, net::TBand band, const QColor& colour, const QString& name)
{
    // Only the map's X is used: the shade takes the full height of the area, whatever the power.
    const QRectF shade(QPointF(map.X(band.From), SpectrumArea.top()), QPointF(map.X(band.To), SpectrumArea.bottom()));
    auto* rect = scene.addRect(shade, Qt::NoPen, colour);
    rect->setZValue(-1);
    auto* label = scene.addSimpleText(name, Font(12));
    label->setPos(shade.center().x() - label->boundingRect().width() / 2, SpectrumArea.top() + 4);
}

void BuildSpectrumPanel(QGraphicsScene& scene, const net::TSpectrum& s)
{
    const double total = s.TotalPower();
    const auto share = [&](net::TBand b) { return total > 0 ? 100 * s.BandPower(b) / total : 0.0; };
    const QString title =
        QStringLiteral("Spectrum of the rate: alpha %1% of the power (peak %2 Hz), gamma %3% (peak %4 Hz)")
            .arg(share(net::AlphaBand), 0, 'f', 0)
            .arg(s.PeakHz(net::AlphaBand), 0, 'f', 1)
            .arg(share(net::GammaBand), 0, 'f', 0)
            .arg(s.PeakHz(net::GammaBand), 0, 'f', 1);
    QList<QPointF> points;
    double most = 0;
    // Bin k lies at k * BinHz; the one at 0 Hz is left out, so it cannot set the height of the
    // axis.
    for (std::size_t k = 1; k < s.Power.size() && double(k) * s.BinHz <= SpectrumMaxHz; ++k) {
        points.append({double(k) * s.BinHz, s.Power[k]});
        most = std::max(most, s.Power[k]);
    }
    const double top = most > 0 ? NiceRange(0, most, 4).Max : 1;
    QChart* chart = NewChart(scene, SpectrumArea.top() - 40, Size.height(), SpectrumArea, title);
    QValueAxis* x = Axis(chart, Qt::AlignBottom, 0, SpectrumMaxHz, QStringLiteral("f (Hz)"));
    QValueAxis* y = Axis(chart, Qt::AlignLeft, 0, top, QStringLiteral("power ((spikes/ms)²/Hz)"));
    y->setLabelFormat(QStringLiteral("%.2g"));
    auto* series = new QLineSeries;
    series->replace(points);
    series->setPen(CurvePen(RasterColors::Power, 1.5));
    Attach(chart, x, y, series);
    const TMap map{SpectrumArea, 0, SpectrumMaxHz, 0, top};
    AddBand(scene, map, net::AlphaBand, RasterColors::Alpha, QStringLiteral("alpha"));
    AddBand(scene, map, net::GammaBand, RasterColors::Gamma, QStringLiteral("gamma"));
}

} // namespace

QSize BuildRasterFigure(const std::string& caption, const net::TRasterCollector& raster, QGraphicsScene& scene)
{
    const std::vector<double> rate = raster.Rate();
    BuildRasterPanel(scene, caption, raster);
    BuildRatePanel(scene, rate);
    BuildSpectrumPanel(scene, net::RateSpectrum(rate));
    scene.setSceneRect(QRectF(QPointF(0, 0), Size));
    // The charts lay themselves out on posted events.
    QCoreApplication::processEvents();
    return Size;
}

std::string DrawRaster(const std::string& file, const std::string& caption, const net::TRasterCollector& raster)
{
    // Declared before the scene so that it outlives it: the scene's items and fonts need a living
    // application.
    const auto app = EnsurePictureApplication("zandor-net");
    QGraphicsScene scene;
    const QSize size = BuildRasterFigure(caption, raster, scene);
    const QRectF all(QPointF(0, 0), size);
    return WritePicture("--raster", file, size, [&](QPainter& painter) { scene.render(&painter, all, all); });
}
