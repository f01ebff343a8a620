// zandor-net's --dry-run bytes against the peak of the run itself: the
// largest resident set of the real program, as the system counts it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/common/Rows.h"

extern char** environ;

namespace {

std::string Tool()
{
    const char* given = std::getenv("ZANDOR_NET");
    return given ? given : ZANDOR_NET;
}

struct TRun {
    int Status = -1;
    std::string Out, Err;
    std::uint64_t PeakBytes = 0;
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs zandor-net with args, its standard output and error into files of dir.
TRun RunTool(const std::string& dir, std::vector<std::string> args)
{
    args.insert(args.begin(), Tool());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    TRun r;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return r;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.Out = Slurp(out);
    r.Err = Slurp(err);
    r.PeakBytes = std::uint64_t(usage.ru_maxrss) * 1024;
    return r;
}

// A table of n cells and m edges (delays 1 to 20 ms, some negative
// weights), the same every time; with a plastic column where asked.
void WriteNetwork(const std::string& dir, std::uint32_t n, std::uint32_t m)
{
    std::ofstream cells(dir + "/cells.csv");
    cells << "a,b,c,d,sigma\n";
    for (std::uint32_t i = 0; i < n; ++i)
        cells << (i % 5 == 4 ? "0.1,0.2,-65,2,2\n" : "0.02,0.2,-65,8,5\n");
    std::ofstream edges(dir + "/edges.csv"), plastic(dir + "/plastic.csv");
    edges << "pre,post,weight,delay_ms\n";
    plastic << "pre,post,weight,delay_ms,plastic\n";
    std::uint64_t x = 12345;
    for (std::uint32_t e = 0; e < m; ++e) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        const std::uint32_t pre = std::uint32_t(x >> 33) % n, post = std::uint32_t(x >> 7) % n;
        const int delay = int(x >> 50) % 20 + 1;
        const char* weight = pre % 5 == 4 ? "-1.5" : "0.5";
        edges << pre << ',' << post << ',' << weight << ',' << delay << '\n';
        plastic << pre << ',' << post << ',' << weight << ',' << delay << ',' << (pre % 5 == 4 ? 0 : 1) << '\n';
    }
}

class NetPeak : public ::testing::Test {
protected:
    std::string Dir;
    void SetUp() override
    {
        char tmpl[] = "/tmp/netpeak-XXXXXX";
        Dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::system(("rm -rf " + Dir).c_str()); }
};

// The peak is that of the part of the run that holds most: the tables read
// and the edges sorted into rows, the builder's scratch, or, learning, each
// synapse's weight, change and index and the state's copy of them. Sizes
// where the network outweighs the program itself.
TEST_F(NetPeak, DryRunBytesAreTheRunsPeak)
{
#ifdef ZANDOR_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory is in the resident set";
#endif
    // Where the system gives huge pages unasked, each array's resident end
    // rounds up to 2 MB; the estimate counts bytes, so these runs (children
    // of this process) take small pages.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    WriteNetwork(Dir, 15000, 300000);
    struct TRow {
        const char* name;
        std::vector<std::string> args;
    };
    const std::string cells = Dir + "/cells.csv";
    const std::vector<TRow> rows = {
        {"izh2003", {"--model", "izh2003", "--neurons", "2000"}},
        {"random with delays", {"--model", "random", "--neurons", "15000", "--in-degree", "100", "--max-delay", "20"}},
        {"random at 1 ms, 2 threads", {"--model", "random", "--neurons", "40000", "--in-degree", "50", "--jobs", "2"}},
        {"random learning",
         {"--model", "random", "--neurons", "10000", "--in-degree", "100", "--max-delay", "20", "--stdp"}},
        {"spnet with snapshots, to a file",
         {"--model", "spnet", "--neurons", "5000", "--duration", "1000", "--snapshot-every", "1", "--out",
          Dir + "/spnet.h5"}},
        {"files", {"--cells", cells, "--edges", Dir + "/edges.csv"}},
        {"files learning, a plastic column", {"--cells", cells, "--edges", Dir + "/plastic.csv", "--stdp"}},
    };
    ForEachRow(rows, [&](const TRow& row) {
        std::vector<std::string> args = {"--duration", "20", "--jobs", "1", "--no-progress"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        std::vector<std::string> dry = args;
        dry.push_back("--dry-run");
        const TRun planned = RunTool(Dir, dry);
        ASSERT_EQ(planned.Status, 0) << planned.Err;
        // process,first_neuron,neurons,synapses,bytes
        const std::string line = planned.Out.substr(planned.Out.find('\n') + 1);
        const std::uint64_t bytes = std::stoull(line.substr(line.rfind(',') + 1));
        const TRun real = RunTool(Dir, args);
        ASSERT_EQ(real.Status, 0) << real.Err;
        const double ratio = double(bytes) / double(real.PeakBytes);
        EXPECT_TRUE(ratio >= 0.8 && ratio <= 1.2)
            << "--dry-run says " << bytes << " bytes, the run's peak is " << real.PeakBytes << ": " << ratio;
    });
}

} // namespace
