#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "sweep/plot/SweepPlot.h"
#include "tests/sweep/SweepRunTest.h"

namespace {

int CountColour(const QImage& image, QRgb colour, int x0, int x1)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

TEST(SweepPlot, DrawsTheLastSweepOnTheWindowsChart)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("tc.png").toStdString();
    const TToolRun r = RunSweep(
        {"--cell", "TC", "--current", "-600", "--window", "100,500", "--sweeps", "2", "--spikes", "--plot", file},
        WriteSweepPlot);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("sweep,t_ms\n", 0), 0u) << "the CSV still goes to stdout";
    QImage image(QString::fromStdString(file));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(545, 299));
    // The data area spans 50..495 for 0..1000 ms: the window's markers stand
    // at 100 and 500 ms, the potential in blue, the current in red.
    const QRgb teal = qRgb(0, 0x80, 0x80), blue = qRgb(0, 0, 0xFF), red = qRgb(0xFF, 0, 0);
    EXPECT_GT(CountColour(image, teal, 93, 96), 100);
    EXPECT_GT(CountColour(image, teal, 271, 274), 100);
    EXPECT_GT(CountColour(image, blue, 50, 495), 400);
    EXPECT_GT(CountColour(image, red, 50, 495), 400);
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
    const std::pair<double, double> cases[] = {{70, 70},     {55.5, 60}, {150, 150}, {1000, 1000},
                                               {1001, 1500}, {0.3, 0.3}, {7.2, 7.5}, {10000, 10000}};
    for (const auto& [x, bound] : cases)
        EXPECT_DOUBLE_EQ(RoundUpBound(x), bound) << x;
}

} // namespace
