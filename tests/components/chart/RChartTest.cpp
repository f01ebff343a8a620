/*
 * Checks the chart widget and its painter by comparing pixels. The widget tests fill a chart
 * through its pen calls or through cycles of the neuron model, bring its image up to date, and
 * compare that with an earlier image, with one drawn from nothing, or with the screen. Column and
 * Row turn data values into pixel positions, and hold only for the scales, margins and size that
 * DescribeChart sets up. The painter tests draw single segments on plain images and compare them
 * with QPainter's own lines or with the rectangle reported as touched.
 */
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <climits>
#include <functional>
#include <random>
#include <stdexcept>

#include "components/ChartPainter.h"
#include "components/RChart.h"
#include "sim/Neuron.h"
#include "tests/common/Rows.h"
#include "ui/form/uZandorForm.h"
#include "tests/common/PaintChecks.h"
#include "tests/common/TestPalette.h"

using zandor::TCycleRecord;
using zandor::TNeuronModel;

namespace {

const QRgb Teal = qRgb(0, 128, 128);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Red = qRgb(255, 0, 0);

// Data area of that set-up: columns 50..494 for 0..1000 ms, rows 258..20
// for -70..30 mV.
int Column(double ms) { return 50 + int(std::lround(ms * 444 / 1000)); }
// Rows count downwards, so higher potentials give smaller rows: 30 mV gives 258 - 238 = 20, and
// -50 mV gives 258 - lround(47.6) = 210.
int Row(double mV) { return 258 - int(std::lround((mV + 70) * 238 / 100)); }

// Gives each test its own described chart and initialised model. The palette is fixed so that
// system colours don't depend on the desktop the tests run on.
class Chart : public ::testing::Test {
protected:
    TRChart chart;
    TNeuronModel model;
    void SetUp() override
    {
        chart.setPalette(TestPalette());
        DescribeChart(chart);
        model.Init();
    }
    QImage Shown()
    {
        // Image alone returns what was last rendered. Without this call, items and settings
        // changed since then would be missing from the result while automatic redrawing is off.
        chart.ShowGraf();
        return chart.Image();
    }
    bool ColumnHas(const QImage& image, int x, QRgb colour)
    {
        // Looks only at the rows of the data area, so a colour found in the captions or scales
        // above and below it doesn't count.
        for (int y = 20; y <= 258; ++y)
            if (image.pixel(x, y) == colour)
                return true;
        return false;
    }
};

TEST_F(Chart, KeepsItemsInOrderWithTheirPen)
{
    chart.SetDataColor(clRed);
    chart.SetLineWidth(2);
    chart.MoveTo(-1, 5);
    // Changed between the two ends of one line: each item stores the colour, width and layer in
    // force when it was added, so the move stays on layer 1 and the draw goes to layer 2.
    chart.SetActiveLayer(2);
    chart.DrawTo(0, 5);
    chart.SetDataColor(clBlue);
    chart.SetLineWidth(0); // taken as 1
    chart.DrawTo(1, -60.5);
    const std::vector<TChartItem> expected = {
        {ciMoveTo, -1, 5, clRed, 2, 1},
        {ciDrawTo, 0, 5, clRed, 2, 2},
        {ciDrawTo, 1, -60.5, clBlue, 1, 2},
    };
    EXPECT_EQ(chart.Items(), expected);
}

TEST_F(Chart, ItemListGrowsInBlocksAndClearKeepsTheRoom)
{
    chart.SetAllocSize(3);
    chart.ClearGraf();
    std::size_t capacity = chart.Items().capacity();
    for (int i = 0; i < 5000; ++i) {
        chart.DrawTo(i, 0);
        // Each growth must add exactly the 3 items set above. A vector left to grow by itself
        // enlarges its room by a factor, so the steps would widen as the list gets longer.
        if (chart.Items().capacity() != capacity) {
            EXPECT_EQ(chart.Items().capacity(), capacity + 3) << "at item " << i;
            capacity = chart.Items().capacity();
        }
    }
    chart.ClearGraf();
    EXPECT_TRUE(chart.Items().empty());
    EXPECT_EQ(chart.Items().capacity(), capacity);
}

TEST_F(Chart, ClearGrafLeavesAnEmptyDataArea)
{
    const QImage empty = Shown();
    for (int i = 0; i < 300; ++i)
        model.Cycle(70, 1, 1000, chart);
    // Proves that the cycles left something to clear; otherwise the last comparison would hold
    // even if ClearGraf did nothing. 300 cycles also stay well short of the wrap, which clears the
    // chart by itself.
    ASSERT_NE(chart.Image(), empty);
    chart.ClearGraf();
    EXPECT_EQ(Shown(), empty);
}

TEST_F(Chart, LinesAreClippedToTheDataArea)
{
    chart.CrossHair1().Visible = chart.CrossHair2().Visible = false;
    const QImage empty = Shown();
    // Wholly outside: left of 0, right of 1000, above 30.
    chart.SetDataColor(clBlue);
    chart.SetLineWidth(2);
    // Each stroke lies just beyond one edge, where a width of 2 could spill inside. By Column,
    // 1001 ms even rounds to 494, the last column of the area (1001 * 444 / 1000 = 444.4), so
    // limiting by rounded pixel positions alone would not keep it out.
    for (auto [x0, y0, x1, y1] : {std::array{-3.0, 0.0, -2.0, 0.0}, {1001, 0, 1002, 0}, {10, 31, 20, 80}}) {
        chart.MoveTo(x0, y0);
        chart.DrawTo(x1, y1);
    }
    EXPECT_EQ(Shown(), empty);
    // Across every edge, wide pen: nothing lands outside the data area.
    chart.MoveTo(-500, -200);
    chart.DrawTo(1500, 200);
    // Runs along the top row of the area, so part of the wide pen falls above the edge and both
    // ends lie far outside. The sloping line before it enters at the bottom at 150 ms and leaves
    // at the top at 650 ms.
    chart.MoveTo(-500, 30);
    chart.DrawTo(1500, 30);
    const QImage image = Shown();
    const QRect area(50, 20, 445, 239);
    int inside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != empty.pixel(x, y)) {
                ASSERT_TRUE(area.contains(x, y)) << x << "," << y;
                ++inside;
            }
    // One full row across the area is 445 pixels, so a greater count means that more than a single
    // row of the level line was drawn. Without a lower bound, a chart that drew nothing would
    // pass.
    EXPECT_GT(inside, 445);
}

TEST_F(Chart, WithoutAutoRedrawTheImageWaitsForShowGraf)
{
    const QImage before = Shown();
    chart.SetDataColor(clBlue);
    chart.MoveTo(100, 0);
    chart.DrawTo(200, 0);
    chart.CrossHair1().PosX = 700;
    chart.Scale1Y().RangeHigh = 50;
    // The item, the marker and the scale are all pending here, and none of them may reach the
    // image by itself.
    EXPECT_EQ(chart.Image(), before);
    EXPECT_NE(Shown(), before);

    chart.SetAutoRedraw(true);
    const QImage shown = chart.Image();
    // Continues from the pen's last position at (200, 0). With automatic redrawing on, this call
    // alone must update the image, so no ShowGraf follows.
    chart.DrawTo(300, -50);
    EXPECT_NE(chart.Image(), shown);
}

TEST_F(Chart, AnExposureShowsThePendingState)
{
    const QImage before = Shown();
    chart.CrossHair2().PosX = 900;
    // Grabbing makes the widget paint itself, which must first render the pending marker move. The
    // conversion is needed because comparing QImages also compares their formats, and a grabbed
    // pixmap need not be in RGB32.
    const QImage exposed = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(exposed, before);
    EXPECT_EQ(exposed, chart.Image());
}

// An exposure of a small area renders every pending change; the rest of
// what changed must still reach the screen, since the next ShowGraf sends
// only what changes after it.
TEST_F(Chart, APartialExposureLeavesNoStalePixelsOnScreen)
{
    struct Case {
        const char* name;
        std::function<void(TRChart&)> change;
        // The part of the chart where the change must be visible: the new marker's column 361, or
        // columns 94 to 138, which the drawn segment crossed before the clear.
        QRect mustShow;
    };
    const Case cases[] = {
        {"a marker moved", [](TRChart& c) { c.CrossHair1().PosX = 700; }, QRect(Column(700), 20, 1, 239)},
        {"the chart cleared", [](TRChart& c) { c.ClearGraf(); },
         QRect(Column(100), 20, Column(200) - Column(100), 239)},
    };
    ForEachRow(cases, [](const Case& c) {
        TRChart shown;
        shown.setPalette(TestPalette());
        DescribeChart(shown);
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        const auto onScreen = [&] {
            return shown.screen()
                ->grabWindow(shown.winId(), 0, 0, shown.width(), shown.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        shown.SetDataColor(clBlue);
        shown.MoveTo(100, 0);
        shown.DrawTo(200, 0);
        shown.ShowGraf();
        ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen() == shown.Image(); }, 5000))
            << "the paints that showing queued";
        c.change(shown);
        // Paints at once, and only the corner of columns and rows 0 to 19, which touches neither
        // mustShow area. The image is then up to date while the screen is still old elsewhere,
        // which is the state under test.
        shown.repaint(0, 0, 20, 20);
        // The rest of the change arrives as the exposure queued it.
        const bool arrived = QTest::qWaitFor([&] { return onScreen() == shown.RenderFromScratch(); }, 2000);
        // The outcome of the wait is kept and checked only further down, so that a failure also
        // reports which pixels differ. This call must not be what repairs the screen, hence the
        // separate check of arrived.
        shown.ShowGraf();
        const QImage screen = onScreen(), expected = shown.RenderFromScratch();
        EXPECT_TRUE(arrived);
        EXPECT_EQ(ImageDifference(screen.copy(c.mustShow), expected.copy(c.mustShow)), "") << "where it changed";
        EXPECT_EQ(ImageDifference(screen, expected), "");
    });
}

TEST_F(Chart, MarkersStandAtTheirColumns)
{
    chart.CrossHair1().PosX = 1;
    chart.CrossHair2().PosX = 1000;
    const QImage image = Shown();
    for (auto [posX, column] : {std::pair{1, 50}, {1000, 494}})
        CheckRow("PosX " + std::to_string(posX), [&, posX = posX, column = column] {
            // 1 ms is 0.444 of a column and rounds to 50, the first column of the area; 1000 ms
            // gives 494, the last. The markers thus stand on the very edges, where clipping one
            // column too many would lose them.
            ASSERT_EQ(Column(posX), column);
            for (int y = 20; y <= 258; ++y)
                ASSERT_EQ(image.pixel(column, y), Teal) << "row " << y;
            EXPECT_NE(image.pixel(column, 19), Teal);
            EXPECT_NE(image.pixel(column, 259), Teal);
        });
    // The neighbouring columns inside the area must stay free, which shows that each marker is a
    // single pixel wide.
    EXPECT_FALSE(ColumnHas(image, 51, Teal));
    EXPECT_FALSE(ColumnHas(image, 493, Teal));
    // A marker off the scale, or switched off, is not drawn.
    chart.CrossHair1().PosX = -5;
    chart.CrossHair2().Visible = false;
    const QImage none = Shown();
    for (int x = 0; x < none.width(); ++x)
        ASSERT_FALSE(ColumnHas(none, x, Teal)) << "column " << x;
}

TEST_F(Chart, TracesAreBlueAndRedWhereTheCycleDrewThem)
{
    chart.CrossHair1().Visible = chart.CrossHair2().Visible = false;
    std::vector<TCycleRecord> sweep;
    // Stops after the cycle at 1000 ms, which gives 1001 records for 0 to 1000. One more cycle
    // would end the sweep and clear the traces before they are looked at.
    while (model.DataCnt <= 1000 && sweep.size() < 2000)
        sweep.push_back(model.Cycle(70, 300, 600, chart));
    ASSERT_EQ(sweep.size(), 1001u) << "the sweep did not reach 1000 ms";
    const QImage image = chart.Image();
    for (const TCycleRecord& r : sweep) {
        const int x = Column(r.DataCnt);
        if (r.DataCnt < 2 || r.DataCnt > 998)
            continue;
        SCOPED_TRACE(testing::Message() << "cycle at " << r.DataCnt);
        EXPECT_EQ(image.pixel(x, Row(r.NextV)), Blue);
        // 1 pA outside the window, 70 pA (the top row, 30 mV) inside.
        const bool inside = r.DataCnt > 300 && r.DataCnt < 600;
        EXPECT_EQ(r.Level, inside ? 30.0f : float(1 * 1.4285714285714286 - 70.0));
        const int row = Row(r.Level);
        // The blue trace is drawn after the red one in a cycle and may cover it. Red is therefore
        // expected only where the level lies more than two rows from both ends of the blue stroke.
        if (std::abs(row - Row(r.NextV)) > 2 && std::abs(row - Row(r.LastV)) > 2) {
            EXPECT_EQ(image.pixel(x, row), Red);
        }
    }
    // A spike's fall from near the peak to the reset is one blue stroke.
    const auto spike = std::find_if(sweep.begin(), sweep.end(), [](const TCycleRecord& r) { return r.Reset; });
    ASSERT_NE(spike, sweep.end());
    // Makes sure that the loop below has something to check: from -48 in steps of 3 up to below
    // -31 it tests at least six potentials.
    ASSERT_GT(spike->LastV, -30);
    // The fall spans 1 ms, less than half a column, so after rounding its pixels lie in the column
    // of the cycle's end or in the one to its left. Either may hold the blue.
    for (double mV = -48; mV < spike->LastV - 1; mV += 3)
        EXPECT_TRUE(image.pixel(Column(spike->DataCnt) - 1, Row(mV)) == Blue
                    || image.pixel(Column(spike->DataCnt), Row(mV)) == Blue)
            << mV;
}

// The cached, incremental image must be the image drawn from nothing, tick
// by tick, across the wrap and across changes of markers, scales and size;
// and so must the screen, which gets only the areas the chart repaints.
TEST_F(Chart, IncrementalImageEqualsFullRedrawOverASweepAndTheWrap)
{
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    PaintWatch log(&chart);
    QImage screen = chart.Image(); // what showing painted
    // 1002 ticks make a whole sweep including its clear, and 400 more run into the next one, so
    // drawing over a freshly cleared area is covered too.
    for (int tick = 0; tick < 1002 + 400; ++tick) {
        if (tick == 200)
            chart.CrossHair1().PosX = 250; // just ahead of the trace
        if (tick == 240)
            chart.CrossHair2().PosX = 180; // back over drawn segments
        if (tick == 500)
            chart.Scale1Y().RangeLow = -80;
        if (tick == 600) // a wide dotted marker the trace runs through
            chart.CrossHair3() = {clFuchsia, 3, psDot, 1, 650, true};
        if (tick == 800)
            chart.resize(545, 420); // the window made taller
        if (tick == 1005)
            chart.CrossHair3().PosX = 2; // under the new sweep's first segments
        if (tick == 1100)
            chart.CrossHair2().Visible = false;
        model.Cycle(tick < 700 ? 70 : 10, 1, 1000, chart);
        const QImage scratch = chart.RenderFromScratch();
        ASSERT_TRUE(chart.Image() == scratch) << "tick " << tick << ", DataCnt " << model.DataCnt;
        // Copying with a larger rectangle keeps the old pixels and fills the added rows with
        // zeros. They become right only if the chart repaints them after the resize.
        if (screen.size() != chart.size())
            screen = screen.copy(QRect(QPoint(0, 0), chart.size()));
        QPainter p(&screen);
        // Copies just the rectangles painted during this tick, as the screen would receive them.
        // If the chart changed a pixel without repainting it, the old one stays here and the
        // comparison below finds it. The log is then emptied, so that each tick answers for its
        // own rectangles.
        for (const QRect& r : log.painted)
            p.drawImage(r, chart.Image(), r);
        p.end();
        log.Reset();
        ASSERT_TRUE(screen == scratch) << "screen at tick " << tick << ", DataCnt " << model.DataCnt;
    }
}

// A tick's pixels go straight into the window's surface, the chart standing
// away from the window's corner: the screen shows the chart's image after
// every tick, across the wrap, and after a grab, which paints elsewhere.
TEST(ChartOnScreen, TheWindowShowsTheImageAfterEveryTick)
{
    QWidget window;
    window.resize(600, 360);
    auto* chart = new TRChart(&window);
    chart->setPalette(TestPalette());
    DescribeChart(*chart);
    chart->setGeometry(13, 29, 545, 299);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto onScreen = [&] {
        return window.screen()
            ->grabWindow(window.winId(), chart->x(), chart->y(), chart->width(), chart->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    chart->ShowGraf();
    // Waiting is right only for this first paint, which the window system may deliver late. It
    // gives the ticks below a screen that already matches.
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen() == chart->Image(); }, 2000)) << "the first paint";
    TNeuronModel model;
    model.Init();
    // The tick numbered 1001 is the one that wraps and clears; one more then draws the first
    // segment of the new sweep.
    for (int tick = 0; tick < 1003; ++tick) {
        if (tick == 400)
            (void)chart->grab();
        model.Cycle(70, 1, 1000, *chart);
        // Compared without waiting or running the event loop in between: a tick must be on screen
        // by the time Cycle returns.
        ASSERT_TRUE(onScreen() == chart->Image()) << "tick " << tick << ", DataCnt " << model.DataCnt;
    }
}

// The rectangles the painter reports are all the chart copies and repaints:
// every pixel a segment changes must lie in its own rectangle, for every
// width, slope and length, clipped ones included.
TEST(ChartPainter, EachSegmentsRectangleHoldsEveryPixelItChanged)
{
    TChartLook look;
    look.ScalesX[0].RangeHigh = look.ScalesY[0].RangeHigh = 100;
    const QPalette palette = TestPalette();
    const TChartPainter painter(look, palette);
    QImage blank(200, 150, QImage::Format_RGB32);
    painter.DrawBackground(blank);
    std::mt19937 random(13);
    std::uniform_real_distribution<double> coordinate(-10, 110);
    for (int i = 0; i < 3000; ++i) {
        const int width = 1 + i % 5;
        const double x0 = coordinate(random), y0 = coordinate(random);
        // Mostly the short strokes a tick draws, some long ones.
        const double span = i % 4 == 0 ? 120 : 2;
        // The factor (coordinate - 50) / 60 lies between -1 and 1, so the end lies up to 2 units
        // from the start on each axis for short strokes and up to 120 for long ones. Many of the
        // long ones leave the 0..100 range and are clipped.
        const double x1 = x0 + span * (coordinate(random) - 50) / 60, y1 = y0 + span * (coordinate(random) - 50) / 60;
        const TChartItem items[] = {{ciMoveTo, x0, y0, clBlue, width, 1}, {ciDrawTo, x1, y1, clBlue, width, 1}};
        // A fresh copy and a fresh pen for each segment, so that each changed pixel belongs to
        // this segment and not to an earlier one.
        QImage image = blank.copy();
        TChartPen pen;
        std::vector<QRect> touched;
        painter.DrawItems(image, items, items + 2, pen, &touched);
        ASSERT_LE(touched.size(), 1u);
        // A segment that is clipped away may report no rectangle. The empty QRect contains no
        // point, so a pixel changed without a report still fails below.
        const QRect r = touched.empty() ? QRect() : touched[0];
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != blank.pixel(x, y)) {
                    ASSERT_TRUE(r.contains(x, y)) << "width " << width << " from (" << x0 << ", " << y0 << ") to ("
                                                  << x1 << ", " << y1 << "): pixel " << x << "," << y << " outside "
                                                  << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
                }
    }
}

// Level segments are filled, not stroked: every width, direction, length and
// cut by the clip must give the pixels QPainter's own line gives.
TEST(ChartPainter, ASegmentHasThePixelsOfQtsLine)
{
    const QRect clip(5, 5, 30, 30);
    // Covers width 0, which Qt draws one pixel wide, and points (dx and dy both 0), vertical
    // lines, both directions and slopes. Starting at 2 while the clip begins at 5 puts many
    // segments partly or wholly outside the clip, where filling a rectangle could differ from
    // stroking.
    for (int width = 0; width <= 6; ++width)
        for (int x0 = 2; x0 <= 14; ++x0)
            for (int dx = -5; dx <= 5; ++dx)
                for (int y = 2; y <= 8; ++y)
                    for (int dy : {0, 1, -3}) {
                        const QPoint a(x0, y), b(x0 + dx, y + dy);
                        QImage expected(40, 40, QImage::Format_RGB32);
                        expected.fill(Qt::white);
                        QImage drawn = expected.copy();
                        {
                            // The inner blocks end each painter before the two images are
                            // compared.
                            QPainter p(&expected);
                            p.setClipRect(clip);
                            p.setPen(QPen(Qt::red, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                            p.drawLine(a, b);
                        }
                        {
                            QPainter p(&drawn);
                            p.setClipRect(clip);
                            DrawSegment(p, a, b, Qt::red, width);
                        }
                        ASSERT_TRUE(drawn == expected) << "width " << width << " from (" << a.x() << ", " << a.y()
                                                       << ") to (" << b.x() << ", " << b.y() << ")";
                    }
}

// The pen a run of items leaves on the painter is the last segment's: the
// next one, of the same colour, must still be stroked with its own width
// and a square cap.
TEST(ChartPainter, ASegmentIsStrokedWithItsOwnPenWhateverThePainterHeld)
{
    struct Case {
        const char* name;
        QPen held;
        int width;
    };
    // Every held pen has the colour of the segment to draw, so colour can't reveal that the pen
    // must change. In the last two cases even the width matches and only the cap differs, so a
    // check of colour and width alone would keep the wrong pen.
    const Case cases[] = {
        {"a narrower pen", QPen(Qt::blue, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin), 5},
        {"a wider pen", QPen(Qt::blue, 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin), 2},
        {"a flat cap", QPen(Qt::blue, 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin), 4},
        {"a round cap", QPen(Qt::blue, 4, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin), 4},
    };
    ForEachRow(cases, [](const Case& c) {
        // Slanted on purpose: level segments are filled and don't depend on the painter's pen.
        const QPoint a(8, 8), b(30, 25);
        QImage expected(40, 40, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QImage drawn = expected.copy();
        {
            QPainter p(&expected);
            p.setPen(QPen(Qt::blue, c.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.drawLine(a, b);
        }
        {
            QPainter p(&drawn);
            p.setPen(c.held);
            DrawSegment(p, a, b, Qt::blue, c.width);
        }
        EXPECT_EQ(ImageDifference(drawn, expected), "");
    });
}

// The setter takes any width into 1..MaxLineWidth, and the widest pen's
// segments still reach the screen whole.
TEST_F(Chart, LineWidthsAreTakenIntoRange)
{
    for (auto [written, taken] : {std::pair{INT_MIN, 1},
                                  {-3, 1},
                                  {0, 1},
                                  {7, 7},
                                  {TRChart::MaxLineWidth, TRChart::MaxLineWidth},
                                  {TRChart::MaxLineWidth + 1, TRChart::MaxLineWidth},
                                  {INT_MAX, TRChart::MaxLineWidth}}) {
        chart.SetLineWidth(written);
        EXPECT_EQ(chart.LineWidth(), taken) << written;
    }
    chart.CrossHair1().Visible = chart.CrossHair2().Visible = false;
    chart.SetDataColor(clBlue);
    // The last pass of the loop left the pen at MaxLineWidth, and this segment is drawn with it.
    // It covers only 400 to 600 ms, so the two opposite corners checked below turn blue by the
    // pen's width alone.
    chart.MoveTo(400, -50);
    chart.DrawTo(600, 10);
    const QImage image = Shown();
    EXPECT_EQ(ImageDifference(image, chart.RenderFromScratch()), "");
    EXPECT_EQ(image.pixel(Column(0), Row(-70)), Blue); // the pen covers the whole data area
    EXPECT_EQ(image.pixel(Column(1000), Row(30)), Blue);
}

TEST_F(Chart, LayersAndMarkersOutsideOneToFourThrow)
{
    for (int bad : {0, 5, -1}) {
        EXPECT_THROW(chart.SetRange(bad, 0, 0, 1, 1), std::out_of_range);
        EXPECT_THROW(chart.ScaleY(bad), std::out_of_range);
        EXPECT_THROW(chart.CrossHair(bad), std::out_of_range);
        EXPECT_THROW(chart.SetActiveLayer(bad), std::out_of_range);
    }
    // The arguments are the layer, then the low X and Y, then the high X and Y. Four different
    // values make a swapped pair show up.
    chart.SetRange(3, -1, -2, 10, 20);
    EXPECT_EQ(chart.Scale3X().RangeLow, -1);
    EXPECT_EQ(chart.Scale3X().RangeHigh, 10);
    EXPECT_EQ(chart.Scale3Y().RangeLow, -2);
    EXPECT_EQ(chart.Scale3Y().RangeHigh, 20);
}

// Each input of the cached image, changed after a ShowGraf: the next
// ShowGraf shows what a drawing from nothing shows.
TEST_F(Chart, EveryInputOfTheCachedImageIsFollowedByTheNextShowGraf)
{
    // Hides the function Row within this test, so pixel rows can't be computed by that name here.
    struct Row {
        const char* input;
        std::function<void(TRChart&)> change;
    };
    const Row rows[] = {
        {"palette",
         [](TRChart& c) {
             QPalette p = TestPalette();
             p.setColor(QPalette::Button, QColor(200, 220, 240));
             c.setPalette(p);
         }},
        {"X range", [](TRChart& c) { c.Scale1X().RangeHigh = 500; }},
        {"Y range", [](TRChart& c) { c.Scale1Y().RangeLow = -90; }},
        {"scale shown", [](TRChart& c) { c.Scale2Y().Visible = false; }},
        {"scale place", [](TRChart& c) { c.Scale2Y().Place = spLeft; }},
        {"scale caption", [](TRChart& c) { c.Scale1Y().Caption.Text = "mV"; }},
        {"scale font", [](TRChart& c) { c.Scale1X().Font.Bold = true; }},
        {"scale ticks", [](TRChart& c) { c.Scale1Y().MinTicks = 8; }},
        {"scale labels", [](TRChart& c) { c.Scale1X().NumericLabels = false; }},
        {"margins", [](TRChart& c) { c.Margins().Left = 70; }},
        {"caption text", [](TRChart& c) { c.Caption().Text = "t (ms)"; }},
        {"caption place", [](TRChart& c) { c.Caption().Anchor = caTopLeft; }},
        {"caption font", [](TRChart& c) { c.CaptionFont().PixelSize = 17; }},
        {"size", [](TRChart& c) { c.resize(500, 340); }},
        {"shadow style", [](TRChart& c) { c.SetShadowStyle(ssNone); }},
        {"shadow colour", [](TRChart& c) { c.SetShadowColor(clPurple); }},
        {"background colour", [](TRChart& c) { c.SetShadowBkgColor(clYellow); }},
        {"marker position", [](TRChart& c) { c.CrossHair1().PosX = 600; }},
        {"marker shown", [](TRChart& c) { c.CrossHair2().Visible = false; }},
        {"marker colour", [](TRChart& c) { c.CrossHair1().Color = clFuchsia; }},
        {"marker width", [](TRChart& c) { c.CrossHair2().Width = 5; }},
        {"marker style", [](TRChart& c) { c.CrossHair1().Style = psDash; }},
        {"marker layer", [](TRChart& c) { c.CrossHair2().Layer = 2; }},
        {"another marker", [](TRChart& c) { c.CrossHair3() = {clLime, 2, psSolid, 1, 700, true}; }},
        {"layer range", [](TRChart& c) { c.SetRange(2, 0, -40, 500, 40); }},
        {"layer scale shown", [](TRChart& c) { c.Scale3Y() = {0, 5, true, spRight, {}, 3, true, {}}; }},
        {"items cleared and drawn anew",
         [](TRChart& c) {
             c.ClearGraf();
             c.MoveTo(0, -60);
             c.DrawTo(1000, 20);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        TRChart c;
        c.setPalette(TestPalette());
        DescribeChart(c);
        // The background around the data area is a system colour here, so
        // that the palette reaches the pixels.
        c.SetShadowBkgColor(clBtnFace);
        // Gives layer 2 an X range twice as long as layer 1's without showing the scale. A marker
        // moved from layer 1 to layer 2 then stands at half the distance from the left, which
        // makes the marker layer row visible.
        c.Scale2X() = {0, 2000, false, spBottom, {}, 3, true, {}};
        c.SetDataColor(clBlue);
        c.MoveTo(0, -70);
        c.DrawTo(400, 10);
        // A second trace on layer 2, so that changes to that layer's range have something of their
        // own to move.
        c.SetActiveLayer(2);
        c.SetDataColor(clRed);
        c.MoveTo(0, 10);
        c.DrawTo(300, 60);
        c.ShowGraf();
        const QImage before = c.Image().copy();
        row.change(c);
        c.ShowGraf();
        // A change that left the image as it was would also pass the comparison with a drawing
        // from nothing and prove nothing about the cache. Such a row is reported as a failure, and
        // the remaining rows still run.
        if (ImageDifference(c.Image(), before).empty()) {
            ADD_FAILURE() << "the change shows nothing";
            continue;
        }
        EXPECT_EQ(ImageDifference(c.Image(), c.RenderFromScratch()), "");
        // Items added after the change go onto the image of the new state.
        c.DrawTo(900, 50);
        c.ShowGraf();
        EXPECT_EQ(ImageDifference(c.Image(), c.RenderFromScratch()), "") << "after one more item";
    }
}

} // namespace
