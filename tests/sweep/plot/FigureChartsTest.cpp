/*
 * Draws pictures with the real Qt drawing code and reads them back, PNG by pixel, SVG by its texts
 * and stroke colours, and PDF by its bytes. For the pixel tests the figure is computed a second
 * time with the library's own functions, since its axis ranges are needed to turn a data value
 * into a pixel. The expected curves are then worked out from the equations or from the recorded
 * steps. The last test leaves pictures aside and feeds the point thinner directly.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "sim/Patterns.h"
#include "sweep/plot/FigureCharts.h"
#include "sweep/plot/SweepPlot.h"
#include "tests/sweep/SweepRunTest.h"

using zandor::CellPhase;
using zandor::GridHeat;
using zandor::HeatColour;
using zandor::NeverStimulatedKey;
using zandor::ParseSweepOptions;
using zandor::PatternPanel;
using zandor::Patterns;
using zandor::PatternTitle;
using zandor::RunPattern;
using zandor::TAxisRange;
using zandor::TCycleRecord;
using zandor::THeatFigure;
using zandor::TPanelFigure;
using zandor::TPattern;
using zandor::TPatternStep;
using zandor::TPhaseFigure;
using zandor::TPhasePoint;
using zandor::TRgb;
using zandor::TSweepOptions;
using zandor::TSweepPlot;
using zandor::TThinner;
using zandor::WriteSweepCsv;

namespace {

using namespace FigureLayout;

// RunSweep passes no drawing functions by default, and the tool then refuses pictures, so each
// test that expects a file has to come through here.
TToolRun Draw(const std::vector<std::string>& args) { return RunSweep(args, WriteSweepPlot, DrawFigure); }

// A data point's pixel in a plot area with the figure's ranges.
QPointF Pixel(const QRectF& area, const TAxisRange& x, const TAxisRange& y, double vx, double vy)
{
    // Pixel rows grow downwards while the y axis grows upwards, so y.Min maps to the bottom edge
    // and y.Max to the top. A value outside the range gives a point outside the area, which
    // callers must rule out themselves.
    return {area.left() + (vx - x.Min) / (x.Max - x.Min) * area.width(),
            area.bottom() - (vy - y.Min) / (y.Max - y.Min) * area.height()};
}

bool Near(QRgb a, const QColor& b, int tolerance = 60)
{
    // The tolerance is for the sum of the three channel differences, so a pixel slightly blended
    // with its surroundings still matches.
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Some pixel within radius of at has about the colour.
bool ColourNear(const QImage& image, QPointF at, const QColor& colour, int radius = 2)
{
    // Searches a square of 2 * radius + 1 pixels a side, 5 by 5 by default, which absorbs rounding
    // and the placing of thin lines.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p(int(std::lround(at.x())) + dx, int(std::lround(at.y())) + dy);
            // Points near the border are allowed: pixels outside the image are passed over, not
            // read.
            if (image.rect().contains(p) && Near(image.pixel(p), colour))
                return true;
        }
    return false;
}

// GoogleTest builds a new fixture for each test, so each has its own empty directory, which
// QTemporaryDir removes with its contents when the test ends.
class Pictures : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    std::string File(const char* name) { return Dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

// RS at 70 pA: u = 0.7 (v + 60)(v + 40) + 70 on the v-nullcline, u = -2 (v + 60)
// on the other; the trajectory of the last sweep through its simulated points.
TEST_F(Pictures, PhasePortraitPutsNullclinesAndTrajectoryWhereTheyAre)
{
    const std::string png = File("rs.png");
    const TToolRun r = Draw({"--cell", "RS", "--window", "100,900", "--phase", png});
    ASSERT_EQ(r.code, 0) << r.err;
    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), PhaseSize);

    // The same figure as the tool computes it, for its axis ranges.
    TSweepOptions o;
    // No cell or current is given here, so the parsed defaults have to agree with the RS cell and
    // the 70 pA assumed in this test.
    ASSERT_EQ(ParseSweepOptions({"--window", "100,900"}, o), "");
    TSweepPlot plot{"", o.Cell, o.Params, o.Current, o.Dt, o.WindowMin, o.WindowMax, {}};
    std::ostringstream sink, err;
    // The CSV text is thrown away. The call is made for its side effect of filling plot.Cycles,
    // which CellPhase needs to set the ranges.
    ASSERT_EQ(WriteSweepCsv(o, sink, err, &plot), 0);
    const TPhaseFigure f = CellPhase(*o.Cell, o.Params, false, 70, plot.Cycles);

    for (const double v : {-70.0, -52.0, -30.0}) {
        // For v = -52 this is 0.7 * 8 * -12 + 70 = 2.8, and for -70 and -30 alike it is 280.
        const double u = 0.7 * (v + 60) * (v + 40) + 70;
        // A point beyond the u range has no pixel in the plot, so it is skipped instead of
        // failing.
        if (u > f.U.Min && u < f.U.Max) {
            const QPointF at = Pixel(PhaseArea, f.V, f.U, v, u);
            EXPECT_TRUE(ColourNear(image, at, FigureColors::VNullcline, 1)) << "v-nullcline at v = " << v;
            // Twelve pixels below the curve its colour must be gone, which a filled area or a
            // misplaced thick band would not satisfy.
            EXPECT_FALSE(ColourNear(image, at + QPointF(0, 12), FigureColors::VNullcline, 1)) << v;
        }
    }
    // At v = -70 the u-nullcline is at u = 20.
    const QPointF uAt = Pixel(PhaseArea, f.V, f.U, -70, -2 * (-70 + 60));
    EXPECT_TRUE(ColourNear(image, uAt, FigureColors::UNullcline, 1));

    // Points of the sweep, away from the markers of the equilibria.
    int checked = 0;
    // A stride of 37 samples the whole run without testing each cycle.
    for (size_t i = 0; i < plot.Cycles.size(); i += 37) {
        const TCycleRecord& c = plot.Cycles[i];
        const QPointF at = Pixel(PhaseArea, f.V, f.U, c.NextV, c.NextU);
        bool byMarker = false;
        // An equilibrium's marker can cover the trajectory, so points less than 9 pixels from one
        // of either set are left out.
        for (const auto* equilibria : {&f.StimEquilibria, &f.BaseEquilibria})
            for (const TPhasePoint& e : *equilibria)
                byMarker |= std::hypot(at.x() - Pixel(PhaseArea, f.V, f.U, e.V, e.U).x(),
                                       at.y() - Pixel(PhaseArea, f.V, f.U, e.V, e.U).y())
                            < 9;
        if (byMarker || !PhaseArea.contains(at))
            continue;
        ++checked;
        EXPECT_TRUE(ColourNear(image, at, FigureColors::Trajectory)) << "the trajectory at cycle " << i;
    }
    // Guards against a pass in which the skips above left next to nothing to compare.
    EXPECT_GT(checked, 15);
}

// What the SVG tests need from a file: text positions in picture coordinates, with the group's
// shift already added, and the number of paths for each stroke colour, keyed by the name
// QColor::name() gives.
struct TSvg {
    std::vector<std::pair<QPointF, QString>> Texts; // where and what, in order
    std::map<QString, int> PathsByStroke;
    int Paths = 0;
};

// The generator writes flat groups: each holds its stroke and a translation.
TSvg ReadSvg(const std::string& file)
{
    QFile in(QString::fromStdString(file));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&in);
    TSvg svg;
    QString stroke;
    QPointF shift;
    // atEnd() also becomes true on a parse error, so the error check after the loop is what tells
    // a broken file from a complete one.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"g") {
            // As groups are not nested, the latest one applies to the paths and texts that follow,
            // and no stack is needed. A group without a stroke resets it to an empty string.
            stroke = a.value(QStringLiteral("stroke")).toString();
            const QString t = a.value(QStringLiteral("transform")).toString();
            // Cuts off the 7 characters of "matrix(" and the closing bracket. From
            // "matrix(1,0,0,1,5,8)" six numbers remain, and the last two give the shift (5, 8).
            // Any other count of numbers is taken as no shift.
            const QStringList m = t.mid(7, t.size() - 8).split(',');
            shift = m.size() == 6 ? QPointF(m[4].toDouble(), m[5].toDouble()) : QPointF();
        } else if (xml.name() == u"path") {
            ++svg.Paths;
            ++svg.PathsByStroke[stroke];
        } else if (xml.name() == u"text") {
            const QPointF at =
                shift + QPointF(a.value(QStringLiteral("x")).toDouble(), a.value(QStringLiteral("y")).toDouble());
            // readElementText() moves the reader on to the end tag, so the attributes have to be
            // read before it.
            svg.Texts.push_back({at, xml.readElementText()});
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return svg;
}

// Each title stands over its own panel, in the paper's order; each panel has
// its two curves, and the potential of panel i spikes when pattern i does.
TEST_F(Pictures, AtlasHasThePanelsInOrderWithTheirTitles)
{
    const std::string svgFile = File("atlas.svg"), pngFile = File("atlas.png");
    ASSERT_EQ(Draw({"--atlas", svgFile}).code, 0);
    const TToolRun r = Draw({"--atlas", pngFile});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");

    const TSvg svg = ReadSvg(svgFile);
    // Twenty panels with two curves each, and no other path in the file: an axis or frame drawn as
    // a path would break this count.
    EXPECT_EQ(svg.Paths, 40);
    EXPECT_EQ(svg.PathsByStroke.at(FigureColors::Potential.name()), 20);
    EXPECT_EQ(svg.PathsByStroke.at(FigureColors::Stimulus.name()), 20);
    for (size_t i = 0; i < Patterns().size(); ++i) {
        const QString title = QString::fromStdString(PatternTitle(Patterns()[i]));
        const auto found =
            std::find_if(svg.Texts.begin(), svg.Texts.end(), [&](const auto& t) { return t.second == title; });
        ASSERT_NE(found, svg.Texts.end()) << title.toStdString();
        const QRectF panel = AtlasPanel(int(i));
        // PanelVArea is relative to its panel, so its top is the height of the strip above the
        // plot, and the title's anchor must lie in that strip.
        EXPECT_TRUE(QRectF(panel.topLeft(), QSizeF(panel.width(), PanelVArea.top())).contains(found->first))
            << title.toStdString() << " above panel " << i;
    }

    const QImage image(QString::fromStdString(pngFile));
    ASSERT_EQ(image.size(), AtlasSize);
    for (size_t i = 0; i < Patterns().size(); ++i) {
        const TPattern& p = Patterns()[i];
        const TPanelFigure f = PatternPanel(p, RunPattern(p));
        const auto spike = std::find_if(f.Steps.begin(), f.Steps.end(), [](const TPatternStep& s) { return s.Spike; });
        ASSERT_NE(spike, f.Steps.end());
        const QRectF area = PanelVArea.translated(AtlasPanel(int(i)).topLeft());
        // Looks at 20, below the peak, where the line must pass on its way up or down at the
        // spike's time. A panel holding another pattern's curve would be likely to miss it.
        EXPECT_TRUE(ColourNear(image, Pixel(area, f.T, f.V, spike->T, 20), FigureColors::Potential))
            << p.Name << "'s first spike at " << spike->T;
    }
}

// One path per cell in its own colour, with the legend naming them.
TEST_F(Pictures, FiPlotDrawsOneCurvePerCell)
{
    const std::string svgFile = File("fi.svg");
    const TToolRun r =
        Draw({"--dt", "0.5", "--fi", "0:400:50", "--cell", "RS", "--cell", "CH", "--cell", "LTS", "--plot", svgFile});
    ASSERT_EQ(r.code, 0) << r.err;
    const TSvg svg = ReadSvg(svgFile);
    EXPECT_EQ(svg.Paths, 3);
    // The count is asked first because at() throws on a missing colour. This way a missing curve
    // is reported as 0 paths with its index.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(svg.PathsByStroke.count(FigureColors::Curves[size_t(i)].name())
                      ? svg.PathsByStroke.at(FigureColors::Curves[size_t(i)].name())
                      : 0,
                  1)
            << i;
    for (const char* label : {"RS", "CH", "LTS", "rate (Hz)", "current (pA)"})
        EXPECT_TRUE(std::any_of(svg.Texts.begin(), svg.Texts.end(), [&](const auto& t) { return t.second == label; }))
            << label;
}

TEST_F(Pictures, PdfIsOnePage)
{
    const std::string pdf = File("m.pdf");
    ASSERT_EQ(Draw({"--feature", "M", "--phase", pdf}).code, 0);
    QFile in(QString::fromStdString(pdf));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // "/Type /Page" is also the beginning of "/Type /Pages", so the character after it is part of
    // the search. The three forms together must occur once.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
    EXPECT_EQ(bytes.count("/Type /Pages"), 1);
}

// A finished picture or none: the temporary file is renamed or removed.
TEST_F(Pictures, WritesWholeFilesOrNoneAndTheSameBytesTwice)
{
    const std::string a = File("a.png"), b = File("b.png");
    ASSERT_EQ(Draw({"--feature", "N", "--phase", a}).code, 0);
    ASSERT_EQ(Draw({"--feature", "N", "--phase", b}).code, 0);
    QFile fa(QString::fromStdString(a)), fb(QString::fromStdString(b));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    // Equal bytes from two runs rule out anything in the file that varies with the run, such as
    // its own name or the time.
    EXPECT_EQ(fa.readAll(), fb.readAll());
    // A third entry would be a leftover of the writing.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 2);

    const TToolRun r = Draw({"--atlas", "/nonexistent-dir/atlas.svg"});
    // A file that cannot be written is a failure of the run, exit 1, and not a refused command
    // line, which is exit 2.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("zandor-sweep: --atlas: cannot write '/nonexistent-dir/atlas.svg': ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

// A grid of two axes: every point's cell, found from its own axis values,
// has the colour of its rate; the first axis runs along x, the second up y.
TEST_F(Pictures, HeatMapPutsEachPointsRateInItsCell)
{
    const std::string png = File("heat.png"), svg = File("heat.svg");
    // Five values of a and seven of the current, both ends included, which gives 35 grid points.
    const std::vector<std::string> grid{"--cell", "IB", "--grid", "a=0.01:0.05:0.01", "--grid", "current=300:900:100"};
    auto args = grid;
    // The file name has to stay the last argument, as it is replaced below to draw the same grid
    // as SVG.
    args.insert(args.end(), {"--plot", png});
    const TToolRun r = Draw(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, RunSweep(grid).out) << "the CSV is the grid's";
    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), HeatSize);

    std::vector<double> rates;
    const auto lines = SplitLines(r.out);
    // Starts at 1 to pass over the header. Field 3 holds the rate, after the two axis values and
    // one more column.
    for (size_t i = 1; i < lines.size(); ++i)
        rates.push_back(std::stod(SplitFields(lines[i]).at(3)));
    ASSERT_EQ(rates.size(), 5u * 7u);
    const THeatFigure f = GridHeat({"a", "current (pA)"}, 0.01, 0.01, 5, 300, 100, 7, rates);
    // Without a spike anywhere the cells would all have one colour, and swapped axes would go
    // unnoticed.
    EXPECT_GT(*std::max_element(rates.begin(), rates.end()), 0.0);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 7; ++j) {
            const QPointF at = Pixel(HeatArea, f.X, f.Y, 0.01 + 0.01 * i, 300 + 100.0 * j);
            // The rows run through the second axis first, so the index is i * 7 + j. For i = 2 and
            // j = 3 that is rate 17, at a = 0.03 and 600 pA.
            const TRgb c = HeatColour(rates[size_t(i * 7 + j)] / f.Scale.Max);
            // The pixel at a cell's centre must match exactly, as it lies well away from the
            // cell's edges.
            EXPECT_EQ(image.pixelColor(at.toPoint()), QColor(c.R, c.G, c.B)) << "a = " << i << ", current " << j;
        }
    // The colour bar runs from the lowest colour at its foot to the highest at its top.
    const TRgb low = HeatColour(0), high = HeatColour(1);
    // Both samples are taken one pixel inside the bar, so that its edge is not hit.
    EXPECT_EQ(image.pixelColor(QPoint(int(HeatBar.center().x()), int(HeatBar.bottom()) - 1)), QColor(low.R, low.G, low.B));
    EXPECT_EQ(image.pixelColor(QPoint(int(HeatBar.center().x()), int(HeatBar.top()) + 1)), QColor(high.R, high.G, high.B));

    args.back() = svg;
    ASSERT_EQ(Draw(args).code, 0);
    QFile file(QString::fromStdString(svg));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The angle brackets make the label the whole content of its element, not a part of a longer
    // text.
    for (const char* label : {">a (1/ms)<", ">current (pA)<", ">rate (Hz)<"})
        EXPECT_TRUE(text.contains(label)) << label;
}

} // namespace

namespace {

// Outside the window the current is 1 pA: the dashed v-nullcline lies there,
// u = 0.7 (v + 60)(v + 40) + 1, far below the solid one at 70 pA.
TEST_F(Pictures, DashedVNullclineIsAtTheBaselineCurrent)
{
    const std::string png = File("rs.png");
    ASSERT_EQ(Draw({"--cell", "RS", "--window", "100,900", "--phase", png}).code, 0);
    const QImage image(QString::fromStdString(png));
    TSweepOptions o;
    ASSERT_EQ(ParseSweepOptions({"--window", "100,900"}, o), "");
    TSweepPlot plot{"", o.Cell, o.Params, o.Current, o.Dt, o.WindowMin, o.WindowMax, {}};
    std::ostringstream sink, err;
    ASSERT_EQ(WriteSweepCsv(o, sink, err, &plot), 0);
    const TPhaseFigure f = CellPhase(*o.Cell, o.Params, false, 70, plot.Cycles);
    int checked = 0;
    // Follows the curve across the whole v range in steps of 2.5 mV, since much of it may lie
    // outside the plot or under a marker.
    for (double v = f.V.Min; v <= f.V.Max; v += 2.5) {
        const QPointF at = Pixel(PhaseArea, f.V, f.U, v, 0.7 * (v + 60) * (v + 40) + 1);
        const QPointF stim = Pixel(PhaseArea, f.V, f.U, v, 0.7 * (v + 60) * (v + 40) + 70);
        bool byMarker = false;
        for (const TPhasePoint& e : f.BaseEquilibria)
            byMarker |= QLineF(at, Pixel(PhaseArea, f.V, f.U, e.V, e.U)).length() < 9;
        // The two curves are 69 apart in u and share one colour. Where that is less than 12 pixels
        // the solid one could be taken for the dashed one, so the point is skipped. The margin of
        // 4 keeps the search radius of 3 inside the plot.
        if (byMarker || !PhaseArea.adjusted(4, 4, -4, -4).contains(at) || std::abs(stim.y() - at.y()) < 12)
            continue;
        ++checked;
        // A dash's gap is 4 pixels: some dash is within 3 of any point.
        EXPECT_TRUE(ColourNear(image, at, FigureColors::VNullcline, 3)) << "the dashed v-nullcline at v = " << v;
    }
    // At least three points must survive the skips, or the loop would pass without having shown
    // anything.
    EXPECT_GE(checked, 3);
}

// The heat map names its axes with their units, and in its title what the
// axes leave fixed; grey cells get a key only where there are some.
TEST_F(Pictures, HeatMapSaysWhatItShows)
{
    // The titles differ in what is left fixed: the first names the current, the second does not
    // because the current is an axis, and the third is a pattern, named by letter and title.
    const struct {
        std::vector<std::string> Args;
        const char *Title, *X, *Y;
        bool Grey;
    } cases[] = {
        {{"--cell", "IB", "--current", "500", "--dt", "0.5", "--grid", "a=0.01:0.05:0.02", "--grid", "d=100:300:100"},
         "IB: rate over a and d at 500 pA, step 0.5 ms",
         "a (1/ms)",
         "d (pA)",
         false},
        {{"--window", "500,500", "--grid", "current=0:100:50", "--grid", "vt=-45:-35:5"},
         "RS: rate over current and vt, step 1 ms",
         "current (pA)",
         "vt (mV)",
         true},
        {{"--feature", "A", "--grid", "b=0.1:0.3:0.1", "--grid", "c=-65:-55:5"},
         "(A) tonic spiking: rate over b and c, step 0.25 ms",
         "b",
         "c (mV)",
         false},
    };
    for (const auto& c : cases) {
        // Adds the case's title to any failure message inside the loop, as the cases share their
        // checks.
        SCOPED_TRACE(c.Title);
        const std::string svg = File("heat.svg"), png = File("heat.png");
        auto args = c.Args;
        args.insert(args.end(), {"--plot", svg});
        const TToolRun r = Draw(args);
        ASSERT_EQ(r.code, 0) << r.err;
        std::vector<QString> texts;
        for (const auto& t : ReadSvg(svg).Texts)
            texts.push_back(t.second);
        // Whole texts are compared, so a label that lacks its unit or has extra words fails.
        for (const char* text : {c.Title, c.X, c.Y, "rate (Hz)"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), QString::fromUtf8(text)), texts.end()) << text;
        const bool keyed =
            std::find(texts.begin(), texts.end(), QString::fromLatin1(NeverStimulatedKey)) != texts.end();
        EXPECT_EQ(keyed, c.Grey);
        args.back() = png;
        ASSERT_EQ(Draw(args).code, 0);
        // A rate that is not a number stands for a point never stimulated, and HeatColour gives
        // grey for it.
        const TRgb grey = HeatColour(NAN);
        // The key's swatch is checked both ways: grey where the case expects it, and some other
        // colour where it does not.
        EXPECT_EQ(QImage(QString::fromStdString(png)).pixelColor(HeatKey.center().toPoint()) == QColor(grey.R, grey.G, grey.B),
                  c.Grey);
    }
}

// A point that carries its place in the input, so that after thinning it can be told which points
// were kept.
struct TTestPoint {
    double X = 0, Y = 0;
    long Index = 0;
};

// Sends n points around the unit circle the given number of times and returns what the thinner
// keeps. Each point whose index is a multiple of markEvery is marked, index 0 included.
std::vector<TTestPoint> Thinned(long n, double turns, long markEvery)
{
    TThinner<TTestPoint, 2> thin([](const TTestPoint& p) { return std::array{p.X, p.Y}; });
    for (long i = 0; i < n; ++i) {
        const double a = 2 * M_PI * turns * double(i) / double(n);
        thin.Add({std::cos(a), std::sin(a), i}, i % markEvery == 0);
    }
    return thin.Take();
}

// Up to the limit every point stays (the pictures of ordinary runs do not
// change); past it, what stays follows the picture, not the step, and every
// point dropped lies within a 1/4096 of the span of one kept.
TEST(Thinner, KeepsWhatThePictureShows)
{
    const long limit = long(TThinner<TTestPoint, 2>::Limit);
    EXPECT_EQ(Thinned(limit, 3, 1000000).size(), size_t(limit));

    const long n = 1000000;
    // Ten turns in a million points make a turn 100000 points long, so each marked point falls on
    // the start of a turn, where earlier turns have already been.
    const std::vector<TTestPoint> kept = Thinned(n, 10, 100000);
    EXPECT_LT(kept.size(), size_t(n) / 4);
    // The same circles with four times the points. A thinner that merely took every so-many-th
    // point would return about four times as many.
    const std::vector<TTestPoint> finer = Thinned(4 * n, 10, 100000);
    EXPECT_LT(double(finer.size()), 1.25 * double(kept.size())) << "four times the steps, about as many points";

    EXPECT_EQ(kept.front().Index, 0);
    // The last index, 999999, is not a multiple of 100000, so it must be kept for being the end of
    // the line and not for a mark.
    EXPECT_EQ(kept.back().Index, n - 1);
    size_t k = 0;
    for (long i = 0; i < n; ++i) {
        // Moves k to the last kept point at or before i. Both indices only go forward, so the
        // million points are checked in one pass. It relies on the first kept point being index 0,
        // as checked above.
        while (k + 1 < kept.size() && kept[k + 1].Index <= i)
            ++k;
        const double a = 2 * M_PI * 10 * double(i) / double(n);
        // Each coordinate runs from -1 to 1, a span of 2, so 2 / 4096 is about 0.00049. The tiny
        // addition is for rounding. The comparison is with the latest kept point before i, which
        // is stricter than with the nearest one.
        ASSERT_LE(std::max(std::abs(std::cos(a) - kept[k].X), std::abs(std::sin(a) - kept[k].Y)), 2.0 / 4096 + 1e-12)
            << i;
        if (i % 100000 == 0) {
            ASSERT_EQ(kept[k].Index, i) << "a marked point stays";
        }
    }
}

} // namespace
