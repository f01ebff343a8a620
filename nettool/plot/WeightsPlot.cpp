/*
 * Draws one plasticity record as three stacked panels on a single scene and renders that scene to
 * a picture file. The snapshots become outlined histograms, thinned to a few curves and coloured
 * by age; the mean weight and the firing rate become lines over time, which share one point
 * averager and one panel builder. Both time panels take their unit from the longer of the two
 * series, so points and axes agree. The scene needs an application object before it exists, and
 * its posted layout events must have run before it is rendered.
 */
#include "nettool/plot/WeightsPlot.h"

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <QtCharts/QChart>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "sweep/Figures.h"
#include "sweep/plot/PictureFile.h"

namespace {

using zandor::NiceRange;
using namespace WeightsLayout;
using namespace NetCharts;
using THistogram = net::TPlasticityRecord::THistogram;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The axis' unit that fits the span: seconds up to 5 min, minutes up to 3 h.
struct TTimeUnit {
    // Milliseconds in one unit; times in ms are divided by it.
    double Ms;
    QString Name;
};

// Both limits are inclusive: a span of exactly 300 s is still shown in seconds, and one of exactly
// 3 h as 180 min.
TTimeUnit TimeUnitFor(double spanMs)
{
    if (spanMs <= 300e3)
        return {1e3, QStringLiteral("s")};
    if (spanMs <= 3 * 3600e3)
        return {60e3, QStringLiteral("min")};
    return {3600e3, QStringLiteral("h")};
}

// Hours read best in parts of a day.
double HourTicks(double hours)
{
    // The first step that leaves at most ten intervals wins: 24 h gives 12 intervals at step 2 and
    // 8 at step 3, so it gets a tick every 3 h. Runs past 240 h fall through to NiceRange.
    for (double step : {1, 2, 3, 6, 12, 24})
        if (hours / step <= 10)
            return step;
    return NiceRange(0, hours, 10).Step;
}

// The two series may differ in length; the longer one sets the time axis for both panels.
std::size_t Periods(const net::TPlasticityRecord& r) { return std::max(r.MeanWeight.size(), r.Spikes.size()); }
// A period of 0 counts as 1 ms, so that rates can be divided by it.
double PeriodMs(const net::TPlasticityRecord& r) { return double(std::max<std::uint64_t>(r.Every, 1)); }
// Without a positive maximum the weight axis runs to 1, which keeps its range and the bin width
// above zero.
double MaxWeight(const net::TPlasticityRecord& r) { return r.MaxWeight > 0 ? r.MaxWeight : 1; }

// Spikes per neuron per second in period i.
double RateHz(const net::TPlasticityRecord& r, std::size_t i)
{
    // For example, 50 spikes from 100 neurons in a 500 ms period are 0.5 spikes per neuron, so 1
    // Hz. A record without neurons gives 0 instead of a division by zero.
    return r.Neurons ? double(r.Spikes[i]) / double(r.Neurons) / (PeriodMs(r) / 1000) : 0;
}

std::uint64_t Total(const THistogram& h) { return std::accumulate(h.Counts.begin(), h.Counts.end(), std::uint64_t(0)); }

// Per cent of the synapses in each bin.
std::vector<double> Shares(const THistogram& h)
{
    // A histogram that counted nothing is divided by 1 and yields zeros, not NaN.
    const double total = double(std::max<std::uint64_t>(Total(h), 1));
    std::vector<double> shares;
    for (std::uint64_t c : h.Counts)
        shares.push_back(100 * double(c) / total);
    return shares;
}

// A histogram as its outline: up at 0, across each bin, down at the end.
QList<QPointF> Steps(const std::vector<double>& shares, double maxWeight)
{
    // Shares {30, 70} with a maximum of 10 give (0,0), (0,30), (5,30), (5,70), (10,70), (10,0).
    QList<QPointF> points{{0, 0}};
    const double width = maxWeight / double(shares.size());
    for (std::size_t b = 0; b < shares.size(); ++b)
        points.append({{double(b) * width, shares[b]}, {double(b + 1) * width, shares[b]}});
    points.append({maxWeight, 0});
    return points;
}

QColor Blend(const QColor& a, const QColor& b, double t)
{
    // Rounds to the nearest level, also when the channel falls from a to b; t = 0 gives exactly a
    // and t = 1 exactly b.
    const auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// The k-th of n drawn curves' colour, early light to late dark.
QColor CurveColour(std::size_t k, std::size_t n)
{
    // A lone curve takes the late colour, which also avoids dividing by n - 1 = 0.
    return Blend(WeightsColors::Early, WeightsColors::Late, n > 1 ? double(k) / double(n - 1) : 1.0);
}

// A row of labelled curve samples, centred over the histograms.
void AddLegend(QGraphicsScene& scene, const std::vector<std::pair<QString, QColor>>& entries)
{
    // Works in two passes, because the row can be centred only once every label's width is known.
    constexpr double line = 26, gap = 6, spacing = 22;
    std::vector<QGraphicsSimpleTextItem*> labels;
    double width = 0;
    for (const auto& [text, colour] : entries) {
        labels.push_back(scene.addSimpleText(text, Font(12)));
        // The label is already in the list here, so the gap between entries is added from the
        // second one on.
        width += line + gap + labels.back()->boundingRect().width() + (labels.size() > 1 ? spacing : 0);
    }
    double x = HistogramArea.center().x() - width / 2;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        scene.addLine(x, LegendY, x + line, LegendY, CurvePen(entries[i].second, 3));
        x += line + gap;
        labels[i]->setPos(x, LegendY - labels[i]->boundingRect().height() / 2);
        x += labels[i]->boundingRect().width() + spacing;
    }
}

QString HistogramTitle(const std::string& caption, const net::TPlasticityRecord& r, std::size_t drawn)
{
    const QString start = Q(caption) + QStringLiteral(": ");
    if (r.Histograms.empty())
        return start + QStringLiteral("no snapshot of the plastic weights");
    // The synapse count is that of the last snapshot.
    QString title = start
                    + QStringLiteral("weights of %1 plastic synapses at %2 snapshots")
                          .arg(Total(r.Histograms.back()))
                          .arg(r.Histograms.size());
    if (drawn < r.Histograms.size())
        title += QStringLiteral(" (%1 drawn)").arg(drawn);
    return title;
}

double Peak(const std::vector<double>& shares)
{
    // max_element returns the end iterator for an empty range, which must not be dereferenced.
    return shares.empty() ? 0 : *std::max_element(shares.begin(), shares.end());
}

// The histograms' top. The first snapshot is often every weight at its
// starting value: one bin, tall enough to flatten all the others. Then it is
// cut at their top, and its peak written beside it; this returns that peak,
// or 0 when nothing is cut.
double HistogramTop(const std::vector<std::vector<double>>& shares, double& cut)
{
    // Starting from 1 keeps the axis at least 1% high, even when the later snapshots are empty.
    double rest = 1;
    for (std::size_t k = 1; k < shares.size(); ++k)
        rest = std::max(rest, Peak(shares[k]));
    const double first = shares.empty() ? 0 : Peak(shares[0]), restTop = NiceRange(0, rest, 4).Max;
    // The first curve is cut only when it is more than twice as tall as the others' rounded top.
    // If that top is 10%, a first peak of 100% is cut, while one of 18% stays whole and raises the
    // axis instead. A single snapshot is never cut.
    cut = shares.size() > 1 && first > 2 * restTop ? first : 0;
    return cut > 0 ? restTop : NiceRange(0, std::max(first, rest), 4).Max;
}

void AddCutLabel(QGraphicsScene& scene, const std::vector<double>& shares, double peak, double maxWeight)
{
    // Of several equally tall bins the first gets the label, just right of its right edge.
    const std::size_t bin = std::size_t(std::max_element(shares.begin(), shares.end()) - shares.begin());
    const TMap map{HistogramArea, 0, maxWeight, 0, 1};
    auto* label = scene.addSimpleText(QStringLiteral("↑ %1%").arg(peak, 0, 'f', 0), Font(12));
    label->setPos(map.X(double(bin + 1) * maxWeight / double(shares.size())) + 4, HistogramArea.top() + 2);
}

void BuildHistogramPanel(QGraphicsScene& scene, const std::string& caption, const net::TPlasticityRecord& r)
{
    // These are snapshot numbers, while shares is indexed by position in this list; k below runs
    // over positions.
    const std::vector<std::size_t> drawn = SnapshotsDrawn(r.Histograms.size());
    std::vector<std::vector<double>> shares;
    for (std::size_t i : drawn)
        shares.push_back(Shares(r.Histograms[i]));
    double cut = 0;
    const double top = HistogramTop(shares, cut);
    QChart* chart = NewChart(scene, 0, MeanArea.top() - 40, HistogramArea, HistogramTitle(caption, r, drawn.size()));
    QValueAxis* x = Axis(chart, Qt::AlignBottom, 0, MaxWeight(r), QStringLiteral("weight (mV)"));
    QValueAxis* y = Axis(chart, Qt::AlignLeft, 0, top, QStringLiteral("synapses per bin (%)"));
    Attach(chart, x, y);
    std::vector<std::pair<QString, QColor>> legend;
    // Positions among the drawn curves, not snapshot numbers: of seven curves, 0, 2, 4 and 6 are
    // labelled.
    const std::vector<std::size_t> labelled = SnapshotsDrawn(drawn.size(), MostLabels);
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        // A snapshot without bins gets neither curve nor legend entry, but still uses up its step
        // of the colour scale.
        if (shares[k].empty())
            continue;
        auto* series = new QLineSeries;
        series->replace(Steps(shares[k], MaxWeight(r)));
        series->setPen(CurvePen(CurveColour(k, drawn.size()), 1.6));
        Attach(chart, x, y, series);
        if (std::find(labelled.begin(), labelled.end(), k) != labelled.end())
            legend.emplace_back(Q(TimeLabel(r.Histograms[drawn[k]].Step)), CurveColour(k, drawn.size()));
    }
    AddLegend(scene, legend);
    if (cut > 0)
        AddCutLabel(scene, shares[0], cut, MaxWeight(r));
}

// Period i's value against its time, i < count. A long run is averaged over
// consecutive periods, MostTimePoints points at most: a day is 86400
// periods, and a point for each would only make the file large.
template <typename TValue>
QList<QPointF> OverTime(std::size_t count, double timeOffset, const net::TPlasticityRecord& r, double unitMs,
                        TValue value)
{
    // There are never more bins than periods, so each bin holds at least one period and the
    // division by to - from is sound. With no periods the loop doesn't run.
    const std::size_t bins = std::min(count, MostTimePoints);
    QList<QPointF> points;
    for (std::size_t b = 0; b < bins; ++b) {
        // Multiplying before dividing spreads the remainder over the bins: 86400 periods in 1720
        // bins start as 0 to 49, then 50 to 99, and end exactly at the last period.
        const std::size_t from = b * count / bins, to = (b + 1) * count / bins;
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += value(i);
        // The offset says where in its period a value belongs. For periods 0 to 49 of 1 s each,
        // offset 0.5 puts the point at 25 s, the middle of the bin, and offset 1 at 25.5 s, the
        // mean of the periods' ends.
        const double mid = (double(from + to - 1) / 2 + timeOffset) * PeriodMs(r) / unitMs;
        points.append({mid, sum / double(to - from)});
    }
    return points;
}

struct TTimePanel {
    QRectF Area;
    // The panels abut: the mean panel's bottom is the rate panel's top.
    double Top, Bottom;
    QString Title, YTitle;
    double YMax;
    QColor Colour;
};

void BuildTimePanel(QGraphicsScene& scene, const net::TPlasticityRecord& r, const TTimePanel& p,
                    const QList<QPointF>& points)
{
    const double span = double(Periods(r)) * PeriodMs(r);
    const TTimeUnit unit = TimeUnitFor(span);
    QChart* chart = NewChart(scene, p.Top, p.Bottom, p.Area, p.Title);
    // An empty record still gets an axis, from 0 to 1.
    const double end = span > 0 ? span / unit.Ms : 1;
    QValueAxis* x = Axis(chart, Qt::AlignBottom, 0, end, QStringLiteral("t (%1)").arg(unit.Name));
    // The exact comparison holds because Ms is the same constant that TimeUnitFor returned.
    if (unit.Ms == 3600e3)
        x->setTickInterval(HourTicks(end));
    QValueAxis* y = Axis(chart, Qt::AlignLeft, 0, p.YMax, p.YTitle);
    y->setTickInterval(NiceRange(0, p.YMax, 5).Step);
    auto* series = new QLineSeries;
    series->replace(points);
    series->setPen(CurvePen(p.Colour, 1.5));
    Attach(chart, x, y, series);
}

void BuildMeanPanel(QGraphicsScene& scene, const net::TPlasticityRecord& r)
{
    const std::vector<double>& mean = r.MeanWeight;
    // Must be the unit BuildTimePanel picks from the same span, or the points would not fit the
    // axis.
    const double unitMs = TimeUnitFor(double(Periods(r)) * PeriodMs(r)).Ms;
    // Each mean is taken by the update that ends its period.
    const QList<QPointF> points = OverTime(mean.size(), 1, r, unitMs, [&](std::size_t i) { return mean[i]; });
    QString title = QStringLiteral("Mean excitatory weight: no period recorded");
    if (!mean.empty())
        title = QStringLiteral("Mean excitatory weight: %1 mV after %2, %3 mV after %4")
                    .arg(mean.front(), 0, 'f', 2)
                    .arg(Q(TimeLabel(r.Every)))
                    .arg(mean.back(), 0, 'f', 2)
                    .arg(Q(TimeLabel(std::uint64_t(mean.size()) * r.Every)));
    BuildTimePanel(scene, r,
                   {MeanArea, MeanArea.top() - 40, RateArea.top() - 40, title, QStringLiteral("weight (mV)"),
                    MaxWeight(r), WeightsColors::MeanWeight},
                   points);
}

void BuildRatePanel(QGraphicsScene& scene, const net::TPlasticityRecord& r)
{
    const std::size_t periods = r.Spikes.size();
    const double unitMs = TimeUnitFor(double(Periods(r)) * PeriodMs(r)).Ms;
    // Spikes are counted over the whole period, so each rate is placed at its middle.
    const QList<QPointF> points = OverTime(periods, 0.5, r, unitMs, [&](std::size_t i) { return RateHz(r, i); });
    // The axis top follows the averaged points that are drawn, whereas the title's mean is taken
    // over every single period.
    double most = 0, sum = 0;
    for (const QPointF& p : points)
        most = std::max(most, p.y());
    for (std::size_t i = 0; i < periods; ++i)
        sum += RateHz(r, i);
    QString title = QStringLiteral("Firing rate: no period recorded");
    if (periods > 0)
        title = QStringLiteral("Firing rate per neuron: %1 Hz over %2, %3 Hz in the last period")
                    .arg(sum / double(periods), 0, 'f', 2)
                    .arg(Q(TimeLabel(std::uint64_t(periods) * r.Every)))
                    .arg(RateHz(r, periods - 1), 0, 'f', 2);
    // The top is taken from at least 1 Hz, so a silent run still has a usable axis.
    BuildTimePanel(scene, r,
                   {RateArea, RateArea.top() - 40, double(Size.height()), title, QStringLiteral("rate (Hz)"),
                    NiceRange(0, std::max(most, 1.0), 4).Max, WeightsColors::Rate},
                   points);
}

} // namespace

// Picks n indices from 0 to count - 1, rounded to the nearest even spacing: 9 snapshots with most
// = 4 give 0, 3, 5, 8. A limit below 2 is raised to 2 so that both ends fit, and a count of 0
// gives an empty list.
std::vector<std::size_t> SnapshotsDrawn(std::size_t count, std::size_t most)
{
    std::vector<std::size_t> drawn;
    const std::size_t n = std::min(count, std::max<std::size_t>(most, 2));
    for (std::size_t k = 0; k < n; ++k)
        drawn.push_back(n > 1 ? (k * (count - 1) + (n - 1) / 2) / (n - 1) : 0);
    return drawn;
}

std::string TimeLabel(std::uint64_t ms)
{
    const double s = double(ms) / 1000;
    // Three digits, and no exponent past them.
    const auto format = [](double v, const char* unit) {
        // From 100 on, whole numbers are written out, because three significant digits would turn
        // 1000 into 1e+03.
        return (v < 100 ? QString::number(v, 'g', 3) : QString::number(v, 'f', 0)).toStdString() + unit;
    };
    // Each limit belongs to the next unit: 120 s reads "2 min" and 3600 s reads "1 h".
    if (s < 120)
        return format(s, " s");
    if (s < 3600)
        return format(s / 60, " min");
    return format(s / 3600, " h");
}

QSize BuildWeightsFigure(const std::string& caption, const net::TPlasticityRecord& record, QGraphicsScene& scene)
{
    BuildHistogramPanel(scene, caption, record);
    BuildMeanPanel(scene, record);
    BuildRatePanel(scene, record);
    // A fixed rectangle keeps items near the edge from growing or shifting the picture.
    scene.setSceneRect(QRectF(QPointF(0, 0), Size));
    // The charts lay themselves out on posted events.
    QCoreApplication::processEvents();
    return Size;
}

std::string DrawWeights(const std::string& file, const std::string& caption, const net::TPlasticityRecord& record)
{
    // Declared before the scene, so that it is also destroyed after it.
    const auto app = EnsurePictureApplication("zandor-net");
    QGraphicsScene scene;
    const QSize size = BuildWeightsFigure(caption, record, scene);
    const QRectF all(QPointF(0, 0), size);
    // Source and target are the same rectangle, so one scene unit is one unit of the picture.
    return WritePicture("--weights", file, size, [&](QPainter& painter) { scene.render(&painter, all, all); });
}
