// The real tool in its own process, where a fault shows as a hang, as a
// line on its own stderr or as a file left behind: every wait is bounded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "components/StripChart.h"
#include "sweep/plot/FigureCharts.h"

namespace {

struct TProcessRun {
    int Code = -1; // -1: killed at the deadline
    std::string Err;
};

// zandor-sweep with args, its stdout thrown away, killed after seconds.
TProcessRun RunTool(std::vector<std::string> args, int seconds)
{
    args.insert(args.begin(), ZANDOR_SWEEP);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    char errPath[] = "/tmp/zandor-test-err-XXXXXX";
    const int errFd = mkstemp(errPath);
    const int nullFd = open("/dev/null", O_WRONLY);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(nullFd, 1);
        dup2(errFd, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(nullFd);
    close(errFd);
    TProcessRun run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1 && WIFEXITED(status))
        run.Code = WEXITSTATUS(status);
    std::ifstream in(errPath);
    run.Err.assign(std::istreambuf_iterator<char>(in), {});
    unlink(errPath);
    return run;
}

std::string ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

// Every picture the tool draws, by kind; FILE stands for the picture's path.
struct TPictureKind {
    const char* Name;
    const char* Option; // the option named in the message
    std::vector<std::string> Args;
    std::vector<const char*> Formats;
};

const std::vector<TPictureKind> Kinds = {
    {"atlas", "--atlas", {"--atlas", "FILE"}, {"png", "svg", "pdf"}},
    {"panel", "--plot", {"--feature", "C", "--plot", "FILE"}, {"png", "svg", "pdf"}},
    {"pattern phase", "--phase", {"--feature", "B", "--phase", "FILE"}, {"png", "svg", "pdf"}},
    {"cell phase", "--phase", {"--cell", "TC", "--current", "-600", "--window", "100,500", "--phase", "FILE"},
     {"png", "svg", "pdf"}},
    {"F-I", "--plot", {"--fi", "0:400:50", "--cell", "RS", "--cell", "CH", "--plot", "FILE"}, {"png", "svg", "pdf"}},
    {"heat map",
     "--plot",
     {"--cell", "IB", "--grid", "a=0.01:0.05:0.01", "--grid", "current=300:900:100", "--plot", "FILE"},
     {"png", "svg", "pdf"}},
    {"strip chart", "--plot", {"--plot", "FILE"}, {"png"}},
};

void PrintTo(const TPictureKind& kind, std::ostream* out) { *out << kind.Name; }

std::vector<std::string> WithFile(std::vector<std::string> args, const std::string& file)
{
    for (std::string& a : args)
        if (a == "FILE")
            a = file;
    return args;
}

// A tmpfs of its own, nearly full: every picture is larger than what is left.
class FullDisk : public ::testing::TestWithParam<TPictureKind> {
protected:
    static inline std::string Dir, Why;

    static void SetUpTestSuite()
    {
        char path[] = "/tmp/zandor-full-XXXXXX";
        Dir = mkdtemp(path);
        const std::string mount = "mount -t tmpfs -o size=256k tmpfs " + Dir + " 2>/dev/null";
        if (std::system(mount.c_str()) != 0)
            Why = "cannot mount a tmpfs here (needs root): " + Dir;
    }
    static void TearDownTestSuite()
    {
        if (Why.empty())
            std::system(("umount " + Dir).c_str());
        rmdir(Dir.c_str());
    }
    void SetUp() override
    {
        if (!Why.empty())
            GTEST_SKIP() << Why;
    }

    // Leaves free bytes on the disk, with file holding "OLD".
    static void Fill(const std::string& file, long free)
    {
        QDir(QString::fromStdString(Dir)).removeRecursively();
        QDir().mkpath(QString::fromStdString(Dir));
        std::ofstream(file) << "OLD\n";
        struct statvfs s {};
        ASSERT_EQ(statvfs(Dir.c_str(), &s), 0);
        const long left = long(s.f_bavail * s.f_frsize);
        ASSERT_GT(left, free);
        std::ofstream(Dir + "/filler") << std::string(size_t(left - free), 'x');
    }
};

// The old picture stays, no temporary file is left, and one line gives the
// system's reason: before, SVG and PDF were cut off and reported as success,
// and PNG printed libpng's line first.
TEST_P(FullDisk, KeepsTheOldPictureAndSaysWhy)
{
    const TPictureKind& kind = GetParam();
    for (const char* format : kind.Formats) {
        const std::string file = Dir + "/picture." + format;
        Fill(file, 8192);
        const TProcessRun r = RunTool(WithFile(kind.Args, file), 60);
        SCOPED_TRACE(std::string(kind.Name) + " as " + format);
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Err, std::string("zandor-sweep: ") + kind.Option + ": cannot write '" + file
                             + "': No space left on device\n");
        EXPECT_EQ(ReadAll(QString::fromStdString(file)), "OLD\n");
        EXPECT_EQ(QDir(QString::fromStdString(Dir)).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPicture, FullDisk, ::testing::ValuesIn(Kinds),
                         [](const auto& info) {
                             std::string name = info.param.Name;
                             for (char& c : name)
                                 c = std::isalnum((unsigned char)c) ? c : '_';
                             return name;
                         });

class Bounded : public ::testing::Test {
protected:
    QString Dir = QDir::temp().filePath(QStringLiteral("zandor-bounded-%1").arg(getpid()));
    void SetUp() override { QDir().mkpath(Dir); }
    void TearDown() override { QDir(Dir).removeRecursively(); }
    std::string File(const char* name) const { return QDir(Dir).filePath(QString::fromLatin1(name)).toStdString(); }
};

// F-I plots where no current gets stimulus time (an empty curve once hung
// the axis fit), and a flat one of a single current: each gets its picture,
// the empty curves named as never stimulated.
TEST_F(Bounded, FiPlotWithoutStimulusTimeIsDrawn)
{
    const struct {
        std::vector<std::string> Args;
        int Empty;
    } cases[] = {
        {{"--fi", "0:100:10", "--window", "500,500"}, 1},
        {{"--fi", "0:100:10", "--window", "500,501", "--dt", "1"}, 1},
        {{"--fi", "0:100:10", "--window", "500,500", "--cell", "RS", "--cell", "FS"}, 2},
        {{"--fi", "50:50:1"}, 0},
    };
    for (const auto& c : cases) {
        const std::string svg = File("fi.svg"), png = File("fi.png");
        auto args = c.Args;
        args.insert(args.end(), {"--plot", svg});
        const TProcessRun r = RunTool(args, 30);
        SCOPED_TRACE(args[3]);
        ASSERT_EQ(r.Code, 0) << r.Err;
        const std::string text = ReadAll(QString::fromStdString(svg));
        size_t empty = 0;
        for (size_t at = text.find("(never stimulated)"); at != std::string::npos;
             at = text.find("(never stimulated)", at + 1))
            ++empty;
        EXPECT_EQ(empty, size_t(c.Empty));
        args.back() = png;
        ASSERT_EQ(RunTool(args, 30).Code, 0);
        EXPECT_EQ(QImage(QString::fromStdString(png)).size(), FigureLayout::FiSize);
    }
}

// The strip chart of a long sweep: quadratic in the cycles it took minutes
// at this step; linear, seconds.
TEST_F(Bounded, StripChartOfASmallStepIsDrawn)
{
    const std::string png = File("strip.png");
    const TProcessRun r = RunTool({"--dt", "0.002", "--plot", png}, 60);
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), StripChartSize);
}

} // namespace
