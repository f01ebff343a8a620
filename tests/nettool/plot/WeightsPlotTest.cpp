// A plastic run's picture: the curves where the record puts them, the
// snapshots thinned to a few, a day's periods reduced, an empty record
// drawn as bare axes, and every format written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <QtCharts/QChart>
#include <cmath>
#include <memory>

#include "nettool/plot/WeightsPlot.h"
#include "sweep/plot/PictureFile.h"
#include "tests/nettool/plot/PictureChecks.h"

namespace {

using namespace WeightsLayout;
using TRecord = net::TPlasticityRecord;

// The figure on a scene of its own, kept to be looked at.
struct TFigure {
    std::unique_ptr<QApplication> App = EnsurePictureApplication("zandor-net");
    QGraphicsScene Scene;

    explicit TFigure(const TRecord& r) { BuildWeightsFigure("plastic", r, Scene); }

    QImage Image()
    {
        QImage image(Size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QRectF all(QPointF(0, 0), Size);
        Scene.render(&painter, all, all);
        painter.end();
        return image;
    }

    // The chart whose plot area is area, and its curves (the series with points).
    QChart* Chart(const QRectF& area)
    {
        for (QGraphicsItem* item : Scene.items())
            if (auto* chart = dynamic_cast<QChart*>(item); chart && chart->plotArea().translated(chart->pos()) == area)
                return chart;
        return nullptr;
    }
    std::vector<QLineSeries*> Curves(const QRectF& area)
    {
        std::vector<QLineSeries*> curves;
        for (QAbstractSeries* s : Chart(area)->series())
            if (auto* line = qobject_cast<QLineSeries*>(s); line && line->count() > 0)
                curves.push_back(line);
        return curves;
    }
    QString XTitle(const QRectF& area) { return Chart(area)->axes(Qt::Horizontal).front()->titleText(); }
    double YMax(const QRectF& area)
    {
        return qobject_cast<QValueAxis*>(Chart(area)->axes(Qt::Vertical).front())->max();
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (QGraphicsItem* item : Scene.items(Qt::AscendingOrder))
            if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item))
                texts.push_back(text->text().toStdString());
        return texts;
    }
};

// A line of colour passes within two pixels above or below (x, y).
bool LineAt(const QImage& image, double x, double y, const QColor& colour)
{
    for (int dy = -2; dy <= 2; ++dy) {
        const QRgb p = image.pixel(int(x), int(std::lround(y)) + dy);
        if (std::abs(qRed(p) - colour.red()) + std::abs(qGreen(p) - colour.green()) + std::abs(qBlue(p) - colour.blue())
            < 60)
            return true;
    }
    return false;
}

TRecord::THistogram Histogram(std::uint64_t step, std::initializer_list<std::pair<unsigned, std::uint64_t>> bins)
{
    TRecord::THistogram h{step, std::vector<std::uint64_t>(TRecord::HistogramBins)};
    for (auto [bin, count] : bins)
        h.Counts[bin] = count;
    return h;
}

// A simulated hour as the 2006 network goes: the weights start all at 6 mV
// and part into a crowd near 0 and one at the ceiling; a snapshot a minute.
TRecord HourRecord()
{
    TRecord r;
    r.Neurons = 1000;
    const double width = r.MaxWeight / TRecord::HistogramBins;
    const auto parted = [](double t) { return 1 - std::exp(-t / 900); };
    const auto density = [&](double w, double t) {
        const double p = parted(t), spread = 0.02 + 1.2 * p;
        const double stay = std::exp(-0.5 * std::pow((w - 6.1) / spread, 2)) / spread / std::sqrt(2 * M_PI);
        const double low = std::exp(-w / 0.9) / 0.9, high = std::exp(-(10 - w) / 0.5) / 0.5;
        return (1 - p) * stay + p * (0.6 * low + 0.4 * high);
    };
    for (unsigned minute = 0; minute <= 60; ++minute) {
        TRecord::THistogram h{minute * 60000ull, {}};
        for (unsigned b = 0; b < TRecord::HistogramBins; ++b)
            h.Counts.push_back(std::uint64_t(std::lround(80000 * width * density((b + 0.5) * width, minute * 60.0))));
        r.Histograms.push_back(h);
    }
    for (unsigned s = 1; s <= 3600; ++s) {
        const double p = parted(s);
        r.MeanWeight.push_back((1 - p) * 6 + p * (0.6 * 0.9 + 0.4 * 9.5));
        const double noise = std::sin(s * 12.9898) * 43758.5453;
        r.Spikes.push_back(std::uint64_t(1000 * (5 + 2 * p + 0.8 * (noise - std::floor(noise)))));
    }
    return r;
}

class WeightsPicture : public PictureTest {};

TEST(WeightsSnapshots, ThinnedEvenlyKeepingTheFirstAndTheLast)
{
    EXPECT_EQ(SnapshotsDrawn(0), std::vector<std::size_t>{});
    EXPECT_EQ(SnapshotsDrawn(1), std::vector<std::size_t>{0});
    EXPECT_EQ(SnapshotsDrawn(3), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(SnapshotsDrawn(61), (std::vector<std::size_t>{0, 10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(SnapshotsDrawn(7, 4), (std::vector<std::size_t>{0, 2, 4, 6}));
    EXPECT_EQ(SnapshotsDrawn(10), (std::vector<std::size_t>{0, 2, 3, 5, 6, 8, 9}));
    for (std::size_t count = 1; count <= 300; ++count) {
        SCOPED_TRACE(count);
        const std::vector<std::size_t> drawn = SnapshotsDrawn(count);
        ASSERT_EQ(drawn.size(), std::min(count, MostCurves));
        EXPECT_EQ(drawn.front(), 0u);
        EXPECT_EQ(drawn.back(), count - 1);
        EXPECT_TRUE(std::adjacent_find(drawn.begin(), drawn.end(), std::greater_equal<>()) == drawn.end());
    }
}

TEST(WeightsSnapshots, TimesInTheUnitThatFits)
{
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 s"},         {500, "0.5 s"},      {60000, "60 s"},       {119000, "119 s"},
        {120000, "2 min"},  {150000, "2.5 min"}, {3540000, "59 min"},   {3600000, "1 h"},
        {5400000, "1.5 h"}, {86400000, "24 h"},  {4320000000, "1200 h"}};
    for (auto [ms, label] : cases)
        EXPECT_EQ(TimeLabel(ms), label) << ms;
}

// Two snapshots and ten periods whose every curve is at a known height:
// the first snapshot 70% in the bin of 6.0-6.2 mV and 30% in that of
// 2.0-2.2 mV, the last 40% in the lowest bin and 60% in the highest (the
// axis up to 80%); the mean weight 4 mV; 2.5 Hz.
TEST(WeightsFigure, CurvesStandWhereTheRecordPutsThem)
{
    TRecord r;
    r.Neurons = 100;
    r.Histograms = {Histogram(0, {{30, 700}, {10, 300}}), Histogram(10000, {{0, 400}, {49, 600}})};
    r.MeanWeight.assign(10, 4.0);
    r.Spikes.assign(10, 250);
    TFigure f(r);
    const QImage image = f.Image();
    const NetCharts::TMap hist{HistogramArea, 0, 10, 0, 80};
    const QColor early = WeightsColors::Early, late = WeightsColors::Late;
    EXPECT_TRUE(LineAt(image, hist.X(6.1), hist.Y(70), early));
    EXPECT_TRUE(LineAt(image, hist.X(2.1), hist.Y(30), early));
    EXPECT_FALSE(LineAt(image, hist.X(7.1), hist.Y(70), early));
    EXPECT_TRUE(LineAt(image, hist.X(0.1), hist.Y(40), late));
    EXPECT_TRUE(LineAt(image, hist.X(9.9), hist.Y(60), late));
    EXPECT_FALSE(LineAt(image, hist.X(5), hist.Y(60), late));
    // Ten seconds: a mean at the end of each period, a rate in its middle.
    const NetCharts::TMap mean{MeanArea, 0, 10, 0, 10}, rate{RateArea, 0, 10, 0, 3};
    for (double t : {1.5, 5.0, 9.5})
        EXPECT_TRUE(LineAt(image, mean.X(t), mean.Y(4), WeightsColors::MeanWeight)) << t;
    EXPECT_FALSE(LineAt(image, mean.X(0.5), mean.Y(4), WeightsColors::MeanWeight));
    for (double t : {0.6, 5.0, 9.4})
        EXPECT_TRUE(LineAt(image, rate.X(t), rate.Y(2.5), WeightsColors::Rate)) << t;
    EXPECT_EQ(f.XTitle(MeanArea), "t (s)");
    EXPECT_EQ(f.Texts(), (std::vector<std::string>{"0 s", "10 s"}));
}

// An hour with a snapshot a minute: seven curves, light to dark, every ten
// minutes, every other one labelled. The first, all at 6 mV, is cut at the
// others' top with its peak written beside it.
TEST(WeightsFigure, ManySnapshotsAreThinnedToAFew)
{
    TFigure f(HourRecord());
    const std::vector<QLineSeries*> curves = f.Curves(HistogramArea);
    ASSERT_EQ(curves.size(), MostCurves);
    EXPECT_EQ(curves.front()->pen().color(), WeightsColors::Early);
    EXPECT_EQ(curves.back()->pen().color(), WeightsColors::Late);
    const QPointF atSix = curves.front()->at(2 * 30 + 1), atCeiling = curves.back()->at(2 * 49 + 1);
    EXPECT_EQ(atSix, QPointF(6, 100));
    EXPECT_GT(atCeiling.y(), curves.back()->at(2 * 40 + 1).y());
    const double top = f.YMax(HistogramArea);
    EXPECT_LT(top, 50);
    EXPECT_GT(top, atCeiling.y());
    EXPECT_EQ(f.Texts(), (std::vector<std::string>{"0 s", "20 min", "40 min", "1 h", "↑ 100%"}));
    EXPECT_EQ(f.XTitle(RateArea), "t (min)");
}

// 86400 periods of alternating silence and 2 Hz: averaged, not picked, into
// at most MostTimePoints points each, over 24 hours; the SVG hardly larger
// than an empty record's (a point a period made it 2.2 MB).
TEST_F(WeightsPicture, ADayIsReducedByAveraging)
{
    TRecord r;
    r.Neurons = 10;
    for (std::size_t s = 0; s < 86400; ++s) {
        r.Spikes.push_back(s % 2 ? 20 : 0);
        r.MeanWeight.push_back(s % 2 ? 7 : 5);
    }
    TFigure f(r);
    for (const QRectF& area : {MeanArea, RateArea}) {
        const std::vector<QLineSeries*> curves = f.Curves(area);
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_EQ(std::size_t(curves[0]->count()), MostTimePoints);
        const double expected = area == MeanArea ? 6 : 1;
        for (const QPointF& p : curves[0]->points())
            ASSERT_NEAR(p.y(), expected, 0.025 * expected) << p.x();
        EXPECT_LT(curves[0]->points().front().x(), 0.02);
        EXPECT_GT(curves[0]->points().back().x(), 23.98);
        EXPECT_EQ(f.XTitle(area), "t (h)");
        EXPECT_EQ(qobject_cast<QValueAxis*>(f.Chart(area)->axes(Qt::Horizontal).front())->tickInterval(), 3);
    }
    ASSERT_EQ(DrawWeights(File("day.svg"), "plastic", r), "");
    ASSERT_EQ(DrawWeights(File("empty.svg"), "plastic", TRecord{}), "");
    EXPECT_LT(ReadFile(File("day.svg")).size(), ReadFile(File("empty.svg")).size() * 3 / 2);
}

// Nothing recorded still draws the three panels' axes.
TEST(WeightsFigure, AnEmptyRecordDrawsBareAxes)
{
    TFigure f(TRecord{});
    const QImage image = f.Image();
    for (const QRectF& area : {HistogramArea, MeanArea, RateArea}) {
        EXPECT_TRUE(f.Curves(area).empty());
        const int x = int(area.left() + 0.27 * area.width()), y = int(area.top() + 0.3 * area.height());
        EXPECT_TRUE(Dark(image.pixel(x, int(area.bottom()))));
        EXPECT_TRUE(Dark(image.pixel(int(area.left()) - 1, y)));
        EXPECT_TRUE(White(image.pixel(x, y)));
    }
    EXPECT_TRUE(f.Texts().empty());
}

TEST_F(WeightsPicture, EveryFormatIsWritten)
{
    const std::tuple<const char*, TRecord, const char*> records[] = {{"hour", HourRecord(), ">t (min)<"},
                                                                     {"empty", TRecord{}, ">t (s)<"}};
    for (const auto& [name, record, timeAxis] : records)
        for (const char* format : {"png", "svg", "pdf"}) {
            SCOPED_TRACE(std::string(name) + "." + format);
            const std::string file = File(name) + "." + format;
            ASSERT_EQ(DrawWeights(file, "stdp2006, 1000 neurons, seed 1", record), "");
            const std::string bytes = ReadFile(file);
            ASSERT_GT(bytes.size(), 1000u);
            if (std::string(format) == "png") {
                EXPECT_EQ(QImage(QString::fromStdString(file), "PNG").size(), Size);
            } else if (std::string(format) == "pdf") {
                EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
            } else {
                for (const char* label : {">weight (mV)<", ">synapses per bin (%)<", ">rate (Hz)<", timeAxis,
                                          "stdp2006, 1000 neurons, seed 1"})
                    EXPECT_NE(bytes.find(label), std::string::npos) << label;
            }
        }
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 6) << "no temporary file left";
}

TEST_F(WeightsPicture, AFolderThatIsNotThereSaysWhy)
{
    EXPECT_EQ(DrawWeights("/nonexistent-dir/w.svg", "plastic", HourRecord())
                  .rfind("zandor-net: --weights: cannot write '/nonexistent-dir/w.svg': ", 0),
              0u);
}

} // namespace
