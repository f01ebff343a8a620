// zandor-net-plot's picture: every format, the dots and the density image
// where the spikes are, and a failed write that keeps the old picture.
#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "nettool/NetTool.h"
#include "nettool/plot/RasterPlot.h"
#include "nettool/plot/WeightsPlot.h"
#include "tests/nettool/plot/PictureChecks.h"

namespace {

using namespace RasterLayout;

struct TResult {
    int Status;
    std::string Out, Err;
};

std::string ReadAll(std::FILE* f)
{
    std::rewind(f);
    std::string s;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

// zandor-net-plot in this process.
TResult Tool(const std::vector<std::string>& args)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const TRasterDrawer drawer{std::uint32_t(RasterArea.width()), std::uint32_t(RasterArea.height()), DrawRaster,
                               DrawWeights};
    const int status = RunNetTool(args, out, err, drawer);
    return {status, ReadAll(out), ReadAll(err)};
}

class RasterPicture : public PictureTest {};

// The picture leaves the spikes on standard output as they were. The
// extension chooses the format in either case.
TEST_F(RasterPicture, EveryFormatIsWrittenBesideTheSameSpikes)
{
    const std::vector<std::string> run{"--duration", "300", "--jobs", "1"};
    const std::string spikes = Tool(run).Out;
    ASSERT_GT(spikes.size(), 1000u);
    for (const char* extension : {"png", "svg", "pdf", "PNG", "Svg", "PDF"}) {
        SCOPED_TRACE(extension);
        const std::string file = File("izh.") + extension;
        const std::string format = QString::fromLatin1(extension).toLower().toStdString();
        auto args = run;
        args.insert(args.end(), {"--raster", file});
        const TResult r = Tool(args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(r.Out, spikes);
        const std::string bytes = ReadFile(file);
        ASSERT_GT(bytes.size(), 1000u);
        if (format == "png") {
            EXPECT_EQ(QImage(QString::fromStdString(file), "PNG").size(), Size);
        } else if (format == "pdf") {
            EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
        } else {
            for (const char* label : {">t (ms)<", ">neuron<", ">rate (spikes/ms)<", ">f (Hz)<",
                                      ">power ((spikes/ms)²/Hz)<", ">alpha<", ">gamma<", "izh2003, 1000 neurons, seed 1"})
                EXPECT_NE(bytes.find(label), std::string::npos) << label;
        }
    }
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 6) << "no temporary file left";
}

// Three cells over the raster's 420 rows: 140 rows each. The driven one,
// neuron 0, has its spikes as dots in the lowest band at their ms; the
// silent ones' bands stay white at the same ms.
TEST_F(RasterPicture, DotsStandWhereTheSpikesAre)
{
    const std::string cells = File("cells.csv"), png = File("dots.png");
    std::ofstream(cells) << "a,b,c,d,current\n0.02,0.2,-65,8,10\n0.02,0.2,-65,8,0\n0.02,0.2,-65,8,0\n";
    const TResult r = Tool({"--cells", cells, "--duration", "200", "--no-header", "--raster", png});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), Size);
    std::istringstream rows(r.Out);
    int spikes = 0;
    for (std::string line; std::getline(rows, line); ++spikes) {
        const double t = std::stod(line.substr(0, line.find(',')));
        ASSERT_EQ(line.substr(line.find(',') + 1), "0");
        const int x = int(RasterArea.left() + (t + 0.5) * RasterArea.width() / 200);
        const auto y = [&](int neuron) { return int(RasterArea.bottom() - (neuron + 0.5) * RasterArea.height() / 3); };
        EXPECT_TRUE(Dark(image.pixel(x, y(0)))) << "a spike at " << t;
        EXPECT_TRUE(White(image.pixel(x, y(1)))) << t;
        EXPECT_TRUE(White(image.pixel(x, y(2)))) << t;
    }
    EXPECT_GE(spikes, 3);
}

// Past the limit each cell is grey by its count, the fullest black, with
// the lowest neurons at the foot.
TEST_F(RasterPicture, DensityImageShadesCellsByTheirCount)
{
    net::TRasterCollector r(860, 420, 860, 420, 2);
    const std::uint32_t twice[] = {10, 10}, once[] = {300};
    r.Add(100, twice);
    r.Add(500, once);
    ASSERT_TRUE(r.AsDensity());
    const std::string png = File("density.png"), svg = File("density.svg");
    ASSERT_EQ(DrawRaster(png, "cells", r), "");
    const QImage image(QString::fromStdString(png));
    const auto at = [&](int col, int row) {
        return image.pixel(int(RasterArea.left()) + col, int(RasterArea.bottom()) - 1 - row);
    };
    EXPECT_EQ(at(100, 10), qRgb(0, 0, 0));
    EXPECT_EQ(at(500, 300), qRgb(128, 128, 128));
    EXPECT_EQ(at(500, 10), qRgb(255, 255, 255));
    EXPECT_EQ(at(100, 300), qRgb(255, 255, 255));
    ASSERT_EQ(DrawRaster(svg, "cells", r), "");
    EXPECT_NE(ReadFile(svg).find("as density: black 2 spikes per pixel"), std::string::npos);
}

TEST_F(RasterPicture, AFolderThatIsNotThereIsStatusOne)
{
    const TResult r = Tool({"--duration", "50", "--raster", "/nonexistent-dir/r.svg"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err.rfind("zandor-net: --raster: cannot write '/nonexistent-dir/r.svg': ", 0), 0u) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1);
}

// A tmpfs of its own, nearly full: every picture is larger than what is
// left. The old picture stays, no temporary file is left, one line says why.
TEST(RasterFullDisk, KeepsTheOldPictureAndSaysWhy)
{
    char path[] = "/tmp/zandor-net-full-XXXXXX";
    const std::string dir = mkdtemp(path);
    if (std::system(("mount -t tmpfs -o size=256k tmpfs " + dir + " 2>/dev/null").c_str()) != 0) {
        rmdir(dir.c_str());
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    for (const char* format : {"png", "svg", "pdf"}) {
        SCOPED_TRACE(format);
        QDir(QString::fromStdString(dir)).removeRecursively();
        QDir().mkpath(QString::fromStdString(dir));
        const std::string file = dir + "/raster." + format;
        std::ofstream(file) << "OLD\n";
        struct statvfs s {};
        ASSERT_EQ(statvfs(dir.c_str(), &s), 0);
        std::ofstream(dir + "/filler") << std::string(std::size_t(s.f_bavail * s.f_frsize - 8192), 'x');
        const TResult r = Tool({"--duration", "300", "--raster", file});
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Err, "zandor-net: --raster: cannot write '" + file + "': No space left on device\n");
        EXPECT_EQ(ReadFile(file), "OLD\n");
        EXPECT_EQ(QDir(QString::fromStdString(dir)).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
    std::system(("umount " + dir).c_str());
    rmdir(dir.c_str());
}

} // namespace
