/*
 * Draws the chart of a two-sweep run to a PNG and checks its pixels against the reset times the
 * same run prints as CSV. Resets takes those times from the rows, ChartDataArea and TAxisMap turn
 * them into pixel columns, and TallestRun measures the blue found there. Two smaller tests check
 * the exit code and message for a path that cannot be written, and the rounding of the current
 * scale.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "components/ChartGeometry.h"
#include "components/StripChart.h"
#include "sweep/plot/SweepPlot.h"
#include "tests/sweep/SweepRunTest.h"

namespace {

// The longest vertical run of colour in columns x0..x1.
int TallestRun(const QImage& image, QRgb colour, int x0, int x1)
{
    int best = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = 0, run = 0; y < image.height(); ++y) {
            // Only an exact colour match counts, so a blended pixel ends the run; each column
            // starts again from 0.
            run = image.pixel(x, y) == colour ? run + 1 : 0;
            best = std::max(best, run);
        }
    return best;
}

// The DataCnt of each reset of the run's rows, by sweep.
std::vector<std::vector<double>> Resets(const std::vector<std::string>& args)
{
    // The rows number sweeps from 1, so sweep 2 lands in slot 1; at() below throws on a third
    // sweep.
    std::vector<std::vector<double>> resets(2);
    const auto lines = SplitLines(RunSweep(args).out);
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto f = SplitFields(lines[i]);
        if (f.at(7) == "1")
            resets.at(size_t(std::stoi(f[0]) - 1)).push_back(std::stod(f[1]));
    }
    return resets;
}

// A reset below the window's -70 mV: only a fitted scale shows it whole.
// Its spikes stand as tall blue lines where the last sweep has them, not
// where the first had them.
TEST(SweepPlot, DrawsTheLastSweepOnAFittedScale)
{
    const std::vector<std::string> args{"--param", "c=-80", "--sweeps", "2"};
    const auto resets = Resets(args);
    // With no reset in the last sweep, the loop over its spikes would check nothing and pass.
    ASSERT_FALSE(resets[1].empty());
    QTemporaryDir dir;
    const std::string file = dir.filePath("rs.png").toStdString();
    auto plotArgs = args;
    plotArgs.insert(plotArgs.end(), {"--plot", file});
    const TToolRun r = RunSweep(plotArgs, WriteSweepPlot);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("sweep,DataCnt,", 0), 0u) << "the CSV still goes to stdout";
    QImage image(QString::fromStdString(file));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), StripChartSize);

    const QRect area = ChartDataArea(StripChartSize, StripChartMargins);
    const TAxisMap x{0, 1000, area.left(), area.right()};
    const QRgb blue = qRgb(0, 0, 0xFF);
    // A reset at t is looked for over the step that ends there, from the column of t - 1 to that
    // of t.
    const auto columns = [&](double t) { return std::pair(x.ToPixel(t - 1), x.ToPixel(t)); };
    for (const double t : resets[1]) {
        const auto [x0, x1] = columns(t);
        EXPECT_GT(TallestRun(image, blue, x0, x1), area.height() / 2) << "a spike of the last sweep at " << t;
    }
    for (const double t : resets[0]) {
        const auto [x0, x1] = columns(t);
        // A first-sweep spike within 3 pixels of a last-sweep one proves nothing, since blue may
        // rightly stand tall there.
        const bool alsoLast = std::any_of(resets[1].begin(), resets[1].end(),
                                          [&](double t1) { return std::abs(x.ToPixel(t1) - x0) <= 3; });
        if (!alsoLast) {
            EXPECT_LT(TallestRun(image, blue, x0, x1), area.height() / 4) << "a spike of the first sweep at " << t;
        }
    }
    // y grows downwards, so the last row that holds blue is the lowest point of the trace.
    int lowest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int px = area.left(); px <= area.right(); ++px)
            if (image.pixel(px, y) == blue)
                lowest = y;
    EXPECT_LT(lowest, area.bottom() - 3) << "the resets at -80 mV lie inside the scale, not clipped to its edge";
}

TEST(SweepPlot, UnwritableFileExits1WithOneLine)
{
    const TToolRun r = RunSweep({"--plot", "/nonexistent-dir/x.png"}, WriteSweepPlot);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("'/nonexistent-dir/x.png'"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

TEST(SweepPlot, CurrentScaleEndsOnRoundValues)
{
    // A round value stays as it is (150 gives 150); others go up to the next step, as 7.2 to 7.5
    // and 1001 to 1500.
    const std::pair<double, double> cases[] = {{70, 70},     {55.5, 60}, {150, 150}, {1000, 1000},
                                               {1001, 1500}, {0.3, 0.3}, {7.2, 7.5}, {10000, 10000}};
    for (const auto& [x, bound] : cases)
        EXPECT_DOUBLE_EQ(RoundUpBound(x), bound) << x;
}

} // namespace
