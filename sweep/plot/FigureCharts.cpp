/*
 * Turns a TFigure into charts on a QGraphicsScene and has the scene painted into a picture file.
 * DrawFigure makes sure an application exists, BuildFigure chooses the builder for the figure's
 * kind, and the builders place charts, images and legends by the rectangles of FigureLayout.
 * Events are processed once the scene is filled, and only then is it painted. The scene owns the
 * charts and the charts own their axes and series, so the plain new calls here need no delete.
 */
#include "sweep/plot/FigureCharts.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QGraphicsLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPixmap>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <QtCharts/QChart>

#include "sweep/plot/PictureFile.h"

using zandor::HeatColour;
using zandor::NeverStimulatedKey;
using zandor::TAxisRange;
using zandor::TFiFigure;
using zandor::TFigure;
using zandor::TFigureKind;
using zandor::THeatFigure;
using zandor::TPanelFigure;
using zandor::TPatternStep;
using zandor::TPhaseFigure;
using zandor::TPhasePlane;
using zandor::TPhasePoint;
using zandor::TRgb;
using zandor::TXY;

namespace {

// Fixed fonts from the installed DejaVu, in pixels, so that every output
// device lays the text out alike.
QFont Font(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// A chart at geometry (scene coordinates) with its plot area fixed at area.
QChart* NewChart(QGraphicsScene& scene, const QRectF& geometry, const QRectF& area, const QString& title = {},
                 int titlePixels = 15)
{
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins());
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->hide();
    if (!title.isEmpty()) {
        chart->setTitle(title);
        chart->setTitleFont(Font(titlePixels, true));
    }
    scene.addItem(chart);
    chart->setGeometry(geometry);
    // The plot area is set in the chart's own coordinates, while area comes in the scene's. For
    // the lower chart of a panel at (0, 0), geometry starts at (0, 224) and area at (62, 244),
    // which gives (62, 20).
    chart->setPlotArea(area.translated(-geometry.topLeft()));
    return chart;
}

// Ticks are counted from 0 and not from r.Min, so they fall on multiples of r.Step: a range of -83
// to 40 with step 20 is marked at -80, -60 and so on. With labels false the numbers go but the
// grid lines stay. The axis belongs to the chart once added.
QValueAxis* Axis(QChart* chart, Qt::Alignment side, const TAxisRange& r, const QString& title, int pixels,
                 bool labels = true)
{
    auto* axis = new QValueAxis;
    axis->setRange(r.Min, r.Max);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(r.Step);
    axis->setLabelFormat(QStringLiteral("%g"));
    axis->setLabelsFont(Font(pixels));
    axis->setLabelsVisible(labels);
    axis->setLinePenColor(Qt::black);
    axis->setLabelsColor(Qt::black);
    axis->setGridLineColor(QColor(225, 225, 225));
    if (!title.isEmpty()) {
        axis->setTitleText(title);
        axis->setTitleFont(Font(pixels + 1));
        axis->setTitleBrush(Qt::black);
    }
    chart->addAxis(axis, side);
    return axis;
}

// The chart draws a solid line segment by segment; a dash longer than any
// curve makes it one path, one element per curve in SVG and PDF.
QPen CurvePen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (style == Qt::SolidLine) {
        pen.setStyle(Qt::CustomDashLine);
        // Dash lengths count in pen widths: a pen 1.2 wide draws 1.2 million pixels before its
        // first gap.
        pen.setDashPattern({1e6, 1e-6});
    } else {
        pen.setStyle(style);
    }
    return pen;
}

// Call this after Axis: a series can be attached only to axes that its chart already has, and only
// once it has been added to that chart itself. The chart owns the result; callers use the pointer
// just to set the pen or the markers.
template <typename TSeries = QLineSeries>
TSeries* Series(QChart* chart, QValueAxis* x, QValueAxis* y, const QList<QPointF>& points, const QString& name = {})
{
    auto* s = new TSeries;
    s->setName(name);
    s->replace(points);
    chart->addSeries(s);
    s->attachAxis(x);
    s->attachAxis(y);
    return s;
}

// Two charts, one above the other, over the same time range f.T. The upper one leaves out its time
// numbers because the lower one shows them. The point at is the panel's top left corner in the
// scene, so the same code serves a lone panel and a place in the atlas.
void BuildPanel(const TPanelFigure& f, QGraphicsScene& scene, QPointF at)
{
    using namespace FigureLayout;
    QList<QPointF> v, I;
    v.reserve(qsizetype(f.Steps.size()));
    I.reserve(qsizetype(f.Steps.size()));
    for (const TPatternStep& s : f.Steps) {
        v.append({s.T, s.V});
        I.append({s.T, s.I});
    }
    // The charts meet halfway across the gap between the plot areas: (204 + 244) / 2 = 224, which
    // leaves 224 pixels to the upper chart and 106 of the 330 to the lower.
    const double split = (PanelVArea.bottom() + PanelIArea.top()) / 2;
    QChart* top = NewChart(scene, QRectF(at, QSizeF(PanelSize.width(), split)), PanelVArea.translated(at),
                           QString::fromStdString(f.Title));
    QValueAxis* t1 = Axis(top, Qt::AlignBottom, f.T, {}, 10, false);
    QValueAxis* va = Axis(top, Qt::AlignLeft, f.V, QStringLiteral("v (mV)"), 10);
    Series(top, t1, va, v)->setPen(CurvePen(FigureColors::Potential, 1.2));

    QChart* bottom =
        NewChart(scene, QRectF(at + QPointF(0, split), QSizeF(PanelSize.width(), PanelSize.height() - split)),
                 PanelIArea.translated(at));
    QValueAxis* t2 = Axis(bottom, Qt::AlignBottom, f.T, QStringLiteral("t (ms)"), 10);
    QValueAxis* ia = Axis(bottom, Qt::AlignLeft, f.I, QStringLiteral("input"), 10);
    Series(bottom, t2, ia, I)->setPen(CurvePen(FigureColors::Stimulus, 1.2));
}

// Takes n equal steps, so n + 1 points with both ends included; v.Step plays no part. From -100 to
// 50 the default 600 steps are 0.25 apart.
QList<QPointF> Sampled(const std::function<double(double)>& u, const TAxisRange& v, int n = 600)
{
    QList<QPointF> points;
    for (int i = 0; i <= n; ++i) {
        const double x = v.Min + (v.Max - v.Min) * i / n;
        points.append({x, u(x)});
    }
    return points;
}

// Without points no series is made, so the legend has no entry for a kind of equilibrium that does
// not occur.
void Markers(QChart* chart, QValueAxis* x, QValueAxis* y, const std::vector<TPhasePoint>& points, bool filled,
             const QString& name)
{
    if (points.empty())
        return;
    QList<QPointF> list;
    for (const TPhasePoint& p : points)
        list.append({p.V, p.U});
    auto* s = Series<QScatterSeries>(chart, x, y, list, name);
    s->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    s->setMarkerSize(11);
    s->setPen(QPen(FigureColors::Equilibrium, 1.5));
    s->setBrush(filled ? QBrush(FigureColors::Equilibrium) : QBrush(Qt::white));
}

// Brings back the legend that NewChart hid. It is detached so that the chart's layout no longer
// places it and the fixed rectangle holds. That rectangle is in chart coordinates; the callers'
// charts start at (0, 0), so the scene coordinates they pass are the same.
void ShowLegend(QChart* chart, const QRectF& where)
{
    QLegend* legend = chart->legend();
    legend->show();
    legend->setFont(Font(12));
    legend->setLabelColor(Qt::black);
    legend->detachFromChart();
    legend->setBackgroundVisible(false);
    legend->setGeometry(where);
    legend->update();
}

// Nullclines come first, then the trajectory, then the equilibria, and the legend lists them in
// that order.
QSize BuildPhase(const TPhaseFigure& f, QGraphicsScene& scene)
{
    using namespace FigureLayout;
    QChart* chart = NewChart(scene, QRectF(QPointF(0, 0), PhaseSize), PhaseArea,
                             QString::fromStdString("Phase portrait: " + f.Title), 17);
    const QString unit =
        f.UUnit.empty() ? QStringLiteral("u") : QStringLiteral("u (%1)").arg(QString::fromStdString(f.UUnit));
    QValueAxis* x = Axis(chart, Qt::AlignBottom, f.V, QStringLiteral("v (mV)"), 12);
    QValueAxis* y = Axis(chart, Qt::AlignLeft, f.U, unit, 12);
    const TPhasePlane& plane = f.Plane;
    Series(chart, x, y, Sampled([&](double v) { return plane.VNullcline(v, f.IStim); }, f.V),
           QString::fromStdString(f.StimLabel))
        ->setPen(CurvePen(FigureColors::VNullcline, 2));
    // With equal currents the two V-nullclines would coincide, so the dashed one is left out.
    if (f.IBase != f.IStim)
        Series(chart, x, y, Sampled([&](double v) { return plane.VNullcline(v, f.IBase); }, f.V),
               QString::fromStdString(f.BaseLabel))
            ->setPen(CurvePen(FigureColors::VNullcline, 2, Qt::DashLine));
    // A jump of the u-nullcline is drawn as two pieces, not joined.
    std::vector<std::pair<QList<QPointF>, QString>> uPieces;
    // A vertical nullcline is no function of v and cannot be sampled, so two points across the
    // whole u range stand for it.
    if (plane.UNullclineVertical) {
        uPieces.push_back(
            {{{plane.UNullclineV, f.U.Min}, {plane.UNullclineV, f.U.Max}}, QStringLiteral("u-nullcline")});
    } else if (plane.UNullclineJump > f.V.Min && plane.UNullclineJump < f.V.Max) {
        // The left piece ends at the jump and the right one starts at the next double above it, so
        // no point is shared. With a range of -100 to 50 and a jump at -60 they cover -100 to -60
        // and just above -60 to 50. A jump on the edge of the range or outside it leaves the curve
        // whole.
        const double jump = plane.UNullclineJump;
        uPieces.push_back({Sampled(plane.UNullcline, {f.V.Min, jump, 1}), QStringLiteral("u-nullcline")});
        uPieces.push_back({Sampled(plane.UNullcline, {std::nextafter(jump, INFINITY), f.V.Max, 1}), QString()});
    } else {
        uPieces.push_back({Sampled(plane.UNullcline, f.V), QStringLiteral("u-nullcline")});
    }
    for (const auto& [points, name] : uPieces) {
        auto* s = Series(chart, x, y, points, name);
        s->setPen(CurvePen(FigureColors::UNullcline, 2));
        // An empty name marks the second piece of a split curve; hiding its marker keeps one
        // u-nullcline entry in the legend.
        if (name.isEmpty())
            chart->legend()->markers(s).at(0)->setVisible(false);
    }
    QList<QPointF> path;
    for (const TXY& p : f.Trajectory)
        path.append({p.X, p.Y});
    Series(chart, x, y, path, QStringLiteral("trajectory"))->setPen(CurvePen(FigureColors::Trajectory, 1.5));
    Markers(chart, x, y, f.StimEquilibria, true, QStringLiteral("equilibria"));
    Markers(chart, x, y, f.BaseEquilibria, false, QStringLiteral("on the dashed one"));
    // The 62 pixels leave room for the axis numbers and title: the legend runs from 652 to 712 in
    // a picture 720 high.
    ShowLegend(chart, QRectF(PhaseArea.left(), PhaseArea.bottom() + 62, PhaseArea.width(), 60));
    return PhaseSize;
}

QSize BuildFi(const TFiFigure& f, QGraphicsScene& scene)
{
    using namespace FigureLayout;
    QChart* chart = NewChart(scene, QRectF(QPointF(0, 0), FiSize), FiArea, QString::fromStdString(f.Title), 17);
    QValueAxis* x = Axis(chart, Qt::AlignBottom, f.I, QStringLiteral("current (pA)"), 12);
    QValueAxis* y = Axis(chart, Qt::AlignLeft, f.Rate, QStringLiteral("rate (Hz)"), 12);
    for (size_t i = 0; i < f.Curves.size(); ++i) {
        QList<QPointF> points;
        for (const TXY& p : f.Curves[i].Points)
            points.append({p.X, p.Y});
        // There are eight colours, so the ninth curve takes the first one again.
        Series(chart, x, y, points, QString::fromStdString(f.Curves[i].Label))
            ->setPen(CurvePen(FigureColors::Curves[i % FigureColors::Curves.size()], 2));
    }
    ShowLegend(chart, QRectF(FiArea.left(), FiArea.bottom() + 62, FiArea.width(), 50));
    return FiSize;
}

// f is a share of the colour scale's top, with 1 as the top itself; NaN gives the grey that
// AddNeverStimulatedKey explains.
QColor Heat(double f)
{
    const TRgb c = HeatColour(f);
    return QColor(c.R, c.G, c.B);
}

// An image drawn under the charts, one image pixel to a cell, scaled without
// smoothing so that every cell keeps its own colour, in vector output too.
void AddCells(QGraphicsScene& scene, const QImage& image, const QRectF& where)
{
    auto* item = scene.addPixmap(QPixmap::fromImage(image));
    item->setTransformationMode(Qt::FastTransformation);
    // Stretches each direction on its own: the colour bar's 1 by 256 image fills 24 by 560, so one
    // of its pixels becomes 24 wide and 2.1875 high.
    item->setTransform(QTransform::fromScale(where.width() / image.width(), where.height() / image.height()));
    item->setPos(where.topLeft());
    // Below the charts, and still visible because NewChart turns their backgrounds off.
    item->setZValue(-1);
}

// The grey of a cell whose point never had the stimulus on, explained
// under the map.
void AddNeverStimulatedKey(QGraphicsScene& scene)
{
    using namespace FigureLayout;
    const TRgb grey = HeatColour(NAN);
    scene.addRect(HeatKey, Qt::NoPen, QColor(grey.R, grey.G, grey.B));
    auto* text = scene.addSimpleText(QString::fromLatin1(NeverStimulatedKey), Font(12));
    text->setBrush(Qt::black);
    text->setPos(HeatKey.right() + 6, HeatKey.center().y() - text->boundingRect().height() / 2);
}

// The map is an image laid under an otherwise empty chart, which supplies only the title and axes;
// the colour bar beside it is made the same way. Both images must therefore be placed by the same
// numbers as the axes.
QSize BuildHeat(const THeatFigure& f, QGraphicsScene& scene)
{
    using namespace FigureLayout;
    QChart* chart = NewChart(scene, QRectF(0, 0, HeatBar.left() - 20, HeatSize.height()), HeatArea,
                             QString::fromStdString(f.Title), 17);
    QValueAxis* x = Axis(chart, Qt::AlignBottom, f.X, QString::fromStdString(f.XTitle), 12);
    QValueAxis* y = Axis(chart, Qt::AlignLeft, f.Y, QString::fromStdString(f.YTitle), 12);
    x->setGridLineVisible(false);
    y->setGridLineVisible(false);
    // Holds no points; it gives the axes a series to belong to.
    Series(chart, x, y, {});
    QImage cells(int(f.NX), int(f.NY), QImage::Format_RGB32);
    // Rates are stored column by column: with NY = 3, the cell i = 1, j = 2 is Rate[5]. Image rows
    // count from the top while j grows upwards, so j = 0 goes to row 2. Scale.Max has to be above
    // 0, since 0 / 0 is NaN and would turn a silent cell grey.
    for (long i = 0; i < f.NX; ++i)
        for (long j = 0; j < f.NY; ++j)
            cells.setPixelColor(int(i), int(f.NY - 1 - j), Heat(f.Rate[size_t(i * f.NY + j)] / f.Scale.Max));
    // Data to scene coordinates; py subtracts because the scene's y grows downwards. On an X axis
    // of 0 to 100, the value 25 lies at 100 + 0.25 * 640 = 260.
    const auto px = [&](double v) { return HeatArea.left() + (v - f.X.Min) / (f.X.Max - f.X.Min) * HeatArea.width(); };
    const auto py = [&](double v) {
        return HeatArea.bottom() - (v - f.Y.Min) / (f.Y.Max - f.Y.Min) * HeatArea.height();
    };
    // X0 and Y0 are the centres of the first cells, so the image reaches half a step past the
    // outer points. With X0 = 0, DX = 10 and NX = 5 it spans -5 to 45.
    AddCells(scene, cells,
             QRectF(QPointF(px(f.X0 - f.DX / 2), py(f.Y0 + (double(f.NY) - 0.5) * f.DY)),
                    QPointF(px(f.X0 + (double(f.NX) - 0.5) * f.DX), py(f.Y0 - f.DY / 2))));

    QChart* bar = NewChart(
        scene, QRectF(HeatBar.left() - 10, 0, HeatSize.width() - HeatBar.left() + 10, HeatSize.height()), HeatBar);
    QValueAxis* level = Axis(bar, Qt::AlignBottom, {0, 1, 1}, {}, 12, false);
    level->setVisible(false);
    QValueAxis* rate = Axis(bar, Qt::AlignRight, f.Scale, QStringLiteral("rate (Hz)"), 12);
    rate->setGridLineVisible(false);
    Series(bar, level, rate, {});
    // The top row is the full scale and the bottom row is 0. Cells are coloured by rate /
    // Scale.Max, so the bar agrees with its axis only while Scale.Min is 0.
    QImage ramp(1, 256, QImage::Format_RGB32);
    for (int k = 0; k < 256; ++k)
        ramp.setPixelColor(0, 255 - k, Heat(k / 255.0));
    AddCells(scene, ramp, HeatBar);
    // Only NaN differs from itself, so the key appears just when the map has a grey cell.
    if (std::any_of(f.Rate.begin(), f.Rate.end(), [](double r) { return r != r; }))
        AddNeverStimulatedKey(scene);
    return HeatSize;
}

} // namespace

QSize BuildFigure(const TFigure& figure, QGraphicsScene& scene)
{
    QSize size;
    switch (figure.Kind) {
    case TFigureKind::Atlas:
        // Panels fill the rows from the left: panel 5 is in the second column of the second row,
        // at (440, 330).
        for (size_t i = 0; i < figure.Panels.size(); ++i)
            BuildPanel(figure.Panels[i], scene, FigureLayout::AtlasPanel(int(i)).topLeft());
        size = FigureLayout::AtlasSize;
        break;
    case TFigureKind::Panel:
        // Throws std::out_of_range when the figure has no panel, whereas an atlas without panels
        // is merely blank.
        BuildPanel(figure.Panels.at(0), scene, {0, 0});
        size = FigureLayout::PanelSize;
        break;
    case TFigureKind::Phase: size = BuildPhase(figure.Phase, scene); break;
    case TFigureKind::Fi: size = BuildFi(figure.Fi, scene); break;
    case TFigureKind::Heat: size = BuildHeat(figure.Heat, scene); break;
    }
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    // The charts lay themselves out on posted events.
    QCoreApplication::processEvents();
    return size;
}

std::string DrawFigure(const TFigure& figure)
{
    // Indexed by the number of the figure's kind, so the entries must keep the order of
    // TFigureKind and a new kind needs its own. The text only names the option in an error
    // message.
    static const char* const Options[] = {"--atlas", "--plot", "--phase", "--plot", "--plot"};
    // Declared before the scene so that it outlives it. Null when an application is already
    // running.
    const auto app = EnsurePictureApplication();
    QGraphicsScene scene;
    const QSize size = BuildFigure(figure, scene);
    const QRectF all(QPointF(0, 0), size);
    // Source and target are the same rectangle, so one scene unit is one picture pixel.
    return WritePicture(Options[int(figure.Kind)], figure.File, size,
                        [&](QPainter& painter) { scene.render(&painter, all, all); });
}
