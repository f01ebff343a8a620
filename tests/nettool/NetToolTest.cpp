// zandor-net as a whole: its output, its refusals and its write failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "net/Network.h"
#include "net/Spnet.h"
#include "nettool/Checkpoint.h"
#include "nettool/NetTool.h"
#include "request/CommandLine.h"
#include "tests/common/ManPage.h"
#include "tests/common/Rows.h"

namespace {

// What one run leaves behind, held by value: the number RunNetTool returned, which the tests take
// as the exit status, and the full text of both streams, whose files are closed by the time a test
// sees this.
struct TResult {
    int Status;
    std::string Out, Err;
};

// Takes over f and closes it, so the caller must not touch it again. The tool wrote through this
// same handle, which leaves the position at the end; the rewind also flushes what stdio still
// buffers. Without it the read would not start at the first byte.
std::string ReadAll(std::FILE* f)
{
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    // The count, not a terminator, says how much to append, so zero bytes in the output survive.
    // 5000 bytes arrive as 4096, then 904, then 0, which ends the loop.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

// Calls the tool inside the test process instead of starting a program, so args has no program
// name in front, and static state, if there were any, would carry over between calls. Temporary
// files take output of any length without a reader on the other end, as a pipe would need.
TResult Tool(const std::vector<std::string>& args)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunNetTool(args, out, err);
    return {status, ReadAll(out), ReadAll(err)};
}

// Gives each test a new folder of its own, so tests running side by side can use the same file
// names. TearDown runs after a failed ASSERT in the test body too, so the folder goes either way.
class NetTool : public ::testing::Test {
protected:
    std::string Dir;
    void SetUp() override
    {
        // Has to be a writable array: mkdtemp replaces the six X in place with the name it picked.
        char tmpl[] = "/tmp/nettool-XXXXXX";
        Dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::system(("rm -rf " + Dir).c_str()); }
    // Returns the path to hand to the tool. The stream is a temporary, closed at the end of its
    // statement, so the text is on disk before the tool opens it. Writing a name again replaces
    // the old contents, which the table tests rely on when each row reuses cells.csv or edges.csv.
    std::string File(const std::string& name, const std::string& text)
    {
        std::ofstream(Dir + "/" + name) << text;
        return Dir + "/" + name;
    }
};

// Neuron 0 starts at 30 and fires at 0. Its spike takes 3 ms to reach neuron 1, which fires at 3,
// and 2 ms more to reach neuron 2, at 5. The other two start at rest, with u0 = 0.2 * -65 = -13,
// so nothing else makes them fire in 20 ms.
TEST_F(NetTool, ChainFromFilesAsCsv)
{
    const std::string cells = File("cells.csv",
                                   "a,b,c,d,v0,u0\n0.02,0.2,-65,8,30,-13\n0.02,0.2,-65,8,-65,-13\n"
                                   "0.02,0.2,-65,8,-65,-13\n");
    const std::string edges = File("edges.csv", "pre,post,weight,delay_ms\n0,1,1000,3\n1,2,1000,2\n");
    const TResult r = Tool({"--cells", cells, "--edges", edges, "--duration", "20"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "t_ms,neuron\n0,0\n3,1\n5,2\n");
    EXPECT_EQ(r.Err, "");
}

// A line with no end is refused by its length, not read whole into memory,
// whichever table it is in and wherever it starts.
TEST_F(NetTool, RefusesALineWithoutEnd)
{
    // 3 << 20 is 3145728 bytes, three times the limit of 1048576, so the line is too long wherever
    // the reader's buffer happens to begin.
    const std::string endless(std::size_t(3) << 20, '1');
    const std::string cells = File("cells.csv", "a,b,c,d\n0.02,0.2,-65,8\n0.02,0.2,-65,8\n");
    // /dev/zero gives neither a newline nor an end, so a reader that waited for one would never
    // return. In long.csv the blank second line counts, which puts the long one at 3, and it has
    // no newline; the one in e.csv does, so the limit must hold with and without a line end.
    const struct {
        std::vector<std::string> args;
        std::string says;
    } rows[] = {
        {{"--cells", "/dev/zero"}, "zandor-net: /dev/zero:1: a line longer than 1048576 bytes"},
        {{"--cells", cells, "--edges", "/dev/zero"}, "zandor-net: /dev/zero:1: a line longer than 1048576 bytes"},
        {{"--cells", File("long.csv", "a,b,c,d\n\n" + endless)}, "long.csv:3: a line longer than 1048576 bytes"},
        {{"--cells", cells, "--edges", File("e.csv", "pre,post,weight\n0,1,1\n" + endless + "\n")},
         "e.csv:3: a line longer than 1048576 bytes"},
    };
    ForEachRow(rows, [&](const auto& row) {
        const TResult r = Tool(row.args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Err.find(row.says), std::string::npos) << r.Err;
        // Exactly one newline: a fault in a table gets its reason alone, without the pointer to
        // --help that a bad command line may add.
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    });
}

// What spreadsheets and other tools write: the same network as the plain
// files, the same spikes.
TEST_F(NetTool, TablesAsSpreadsheetsWriteThem)
{
    const std::string plainCells =
        "a,b,c,d,v0,u0\n0.02,0.2,-65,8,30,-13\n0.02,0.2,-65,8,-65,-13\n0.02,0.2,-65,8,-65,-13\n";
    const std::string plainEdges = "pre,post,weight,delay_ms\n0,1,1000,3\n1,2,1000,2\n";
    // The byte order mark is joined with + because in one literal the "a" of the header would be
    // read as another hex digit of \xBF. The last row's 1e-400 lies below the smallest double,
    // about 4.9e-324, so it counts as a weight of 0: the edge from 0 to 2 must be accepted and
    // must not move neuron 2's spike from 5.
    const struct {
        const char* name;
        std::string cells, edges;
    } rows[] = {
        {"byte order marks", "\xEF\xBB\xBF" + plainCells, "\xEF\xBB\xBF" + plainEdges},
        {"\\r\\n line ends and a blank last line",
         "a,b,c,d,v0,u0\r\n0.02,0.2,-65,8,30,-13\r\n0.02,0.2,-65,8,-65,-13\r\n0.02,0.2,-65,8,-65,-13\r\n\r\n",
         "pre,post,weight,delay_ms\r\n0,1,1000,3\r\n1,2,1000,2\r\n\r\n"},
        {"blank lines anywhere",
         "\na,b,c,d,v0,u0\n\n0.02,0.2,-65,8,30,-13\n   \n0.02,0.2,-65,8,-65,-13\n0.02,0.2,-65,8,-65,-13\n\n\n",
         "pre,post,weight,delay_ms\n\t\n0,1,1000,3\n\n1,2,1000,2"},
        {"signs and a weight too small for a double",
         "a,b,c,d,v0,u0\n+0.02,+0.2,-65,+8,+30,-13\n0.02,0.2,-65,8,-65,-13\n0.02,0.2,-65,8,-65,-13\n",
         "pre,post,weight,delay_ms\n+0,+1,+1000,+3\n1,2,1000,2\n0,2,1e-400,1\n"},
    };
    // The plain run is checked against written-out spikes first. The rows compare with its output,
    // and without this check they would also pass if every run were wrong in the same way.
    const TResult plain =
        Tool({"--cells", File("c.csv", plainCells), "--edges", File("e.csv", plainEdges), "--duration", "20"});
    ASSERT_EQ(plain.Out, "t_ms,neuron\n0,0\n3,1\n5,2\n") << plain.Err;
    ForEachRow(rows, [&](const auto& row) {
        const TResult r =
            Tool({"--cells", File("c.csv", row.cells), "--edges", File("e.csv", row.edges), "--duration", "20"});
        EXPECT_EQ(r.Status, 0);
        // Accepted without a word: a warning about the format would fail the row too.
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(r.Out, plain.Out);
    });
}

// zandor-net-plot, run by hand, names itself; zandor-net names itself.
TEST(NetToolDocs, TheHelpNamesTheProgramThatPrintsIt)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    TRasterDrawer drawer;
    // A stub that draws nothing. Passing a drawer with Draw set is what sets this call apart from
    // Tool's, which passes none, and so what decides the program name in the help.
    drawer.Draw = [](const std::string&, const std::string&, const net::TRasterCollector&) { return std::string(); };
    EXPECT_EQ(RunNetTool({"--help"}, out, err, drawer), 0);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with" and
    // text further on is not searched. The tests below use the same form.
    EXPECT_EQ(ReadAll(out).rfind("Usage: zandor-net-plot [OPTION]...\n", 0), 0u);
    EXPECT_EQ(ReadAll(err), "");
    EXPECT_EQ(Tool({"--help"}).Out.rfind("Usage: zandor-net [OPTION]...\n", 0), 0u);
}

// A state driven past what a double holds is a failure, not a silent
// neuron: exit 3, one line naming the neuron and the ms at whose start its
// state is not finite, and no file.
TEST_F(NetTool, AStateThatIsNotFiniteIsStatusThree)
{
    // An empty edges leaves out --edges altogether, and more holds options added after the common
    // ones.
    struct TRow {
        const char* name;
        std::string cells, edges;
        std::vector<std::string> more;
        std::string says;
    };
    // Without a u0 column u starts at b * v0. That is why a v0 of 1e200 loads and fails a step
    // later: the reset puts v back to -65, but u is 0.2 * 1e200 = 2e199, the first half-step takes
    // v to about -1e199, and its square is past the largest double. A weight of 3e38 still fits
    // single precision, which ends near 3.4e38, so it too fails in the run and not at loading.
    const std::string two = "a,b,c,d,v0\n0.02,0.2,-65,8,30\n0.02,0.2,-65,8,-65\n"; // 0 fires at 0, into 1
    std::string forty = "a,b,c,d,current\n";
    for (int i = 0; i < 40; ++i)
        forty += i == 37 ? "0.02,0.2,-65,8,1e5\n" : "0.02,0.2,-65,8,5\n";
    // Used with a duration of 11 as well: the steps are then 0 to 10, and the bad state is the one
    // the last step leaves behind, from which no further step starts. It must still be reported.
    const std::string one = "a,b,c,d,current\n0.02,0.2,-65,8,1e5\n";
    // clang-format off
    const std::vector<TRow> rows = {
        {"weight of 10000", two, "pre,post,weight\n0,1,10000\n", {}, "neuron 1's state is not finite at 48 ms"},
        {"weight of 3e38 in single precision", two, "pre,post,weight\n0,1,3e38\n", {},
         "neuron 1's state is not finite at 4 ms"},
        {"current of 1e5", "a,b,c,d,current\n0.02,0.2,-65,8,0\n0.02,0.2,-65,8,1e5\n", "", {},
         "neuron 1's state is not finite at 11 ms"},
        {"v0 of 1e200", "a,b,c,d,v0\n0.02,0.2,-65,8,-65\n0.02,0.2,-65,8,1e200\n", "", {},
         "neuron 1's state is not finite at 1 ms"},
        {"in the second thread's neurons", forty, "", {"--jobs", "2"}, "neuron 37's state is not finite at 11 ms"},
        {"at the last step", one, "", {"--duration", "11"}, "neuron 0's state is not finite at 11 ms"},
        {"into an HDF5 file", one, "", {"--out", "x.h5"}, "neuron 0's state is not finite at 11 ms"},
    };
    // clang-format on
    ForEachRow(rows, [&](const TRow& row) {
        // The row's own options follow these, so "--duration 11" comes after the 100 given here.
        std::vector<std::string> args = {"--cells", File("cells.csv", row.cells), "--duration", "100"};
        if (!row.edges.empty())
            args.insert(args.end(), {"--edges", File("edges.csv", row.edges)});
        // A bare x.h5 stands for the path in Dir that the last check looks for, so the output
        // never lands in the current folder.
        for (const std::string& a : row.more)
            args.push_back(a == "x.h5" ? Dir + "/x.h5" : a);
        const TResult r = Tool(args);
        EXPECT_EQ(r.Status, 3);
        EXPECT_EQ(r.Err, "zandor-net: " + row.says + "\n");
        EXPECT_FALSE(std::ifstream(Dir + "/x.h5").good()) << "a failed run left its file";
    });
}

// 1500 neurons with 80 inputs each make 120000 synapses with delays of 1 to 5 ms, enough for
// threads to deliver spikes in varying order if the result depended on it.
TEST_F(NetTool, SameBytesForAnyJobsAndTheSameSeed)
{
    const std::vector<std::string> base = {"--model", "random",      "--neurons", "1500",       "--in-degree",
                                           "80",      "--max-delay", "5",         "--duration", "300"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> a = base;
        a.insert(a.end(), more.begin(), more.end());
        return Tool(a);
    };
    const TResult one = with({"--jobs", "1", "--seed", "4"});
    ASSERT_EQ(one.Status, 0) << one.Err;
    // The header alone is 12 bytes. Asking for more than 10000 makes sure the comparisons below
    // are between real spike lists and not between two silent runs.
    ASSERT_GT(one.Out.size(), 10000u);
    EXPECT_EQ(with({"--jobs", "2", "--seed", "4"}).Out, one.Out);
    // The same arguments again in the same process: nothing left over from the earlier runs may
    // change the result.
    EXPECT_EQ(with({"--jobs", "1", "--seed", "4"}).Out, one.Out);
    // Shows that the seed has an effect; if it were ignored, the equalities above would hold for
    // nothing.
    EXPECT_NE(with({"--jobs", "2", "--seed", "5"}).Out, one.Out);
}

TEST_F(NetTool, RefusesBadInputWithOneLine)
{
    struct TRow {
        const char* name;
        std::vector<std::string> args;
        std::string cells, edges; // file contents, when not empty
        std::string says;
    };
    // Two cells, so the valid neuron numbers in an edge are 0 and 1, and 2 is the first that is
    // refused.
    const std::string cell = "a,b,c,d\n0.02,0.2,-65,8\n0.02,0.2,-65,8\n";
    const std::vector<TRow> rows = {
        {"unknown option", {"--neuronz", "5"}, "", "", "unknown option '--neuronz' (see --help)"},
        {"unknown model", {"--model", "izh"}, "", "", "--model 'izh': not izh2003, random or spnet"},
        {"spnet too small", {"--model", "spnet", "--neurons", "124"}, "", "", "spnet needs 125 or more"},
        {"rule without learning", {"--stdp-decay", "0.9"}, "", "", "add --stdp"},
        {"trace decay above 1", {"--stdp", "--stdp-decay", "1.5"}, "", "", "--stdp-decay '1.5': outside 0 to 1"},
        {"no weights to keep", {"--model", "spnet", "--weight-max", "0"}, "", "", "--weight-max '0': not above 0"},
        {"snapshots without a file",
         {"--model", "spnet", "--snapshot-every", "1"},
         "",
         "",
         "--snapshot-every needs --out"},
        {"snapshots between updates",
         {"--model", "spnet", "--snapshot-every", "1", "--stdp-every", "300", "--out", "x.h5"},
         "",
         "",
         "not a whole number of --stdp-every periods"},
        {"checkpoint without a file", {"--checkpoint", "c"}, "", "", "--checkpoint and --resume need --out"},
        {"checkpoint-every alone", {"--out", "x.h5", "--checkpoint-every", "5"}, "", "", "needs --checkpoint FILE"},
        {"raster after the end", {"--raster", "r.png", "--raster-from", "1000"}, "", "", "not before the end"},
        {"plastic neither 0 nor 1",
         {"--stdp"},
         cell,
         "pre,post,weight,plastic\n0,1,1,2\n",
         "edges.csv:2: plastic: not 0 or 1"},
        {"zero neurons", {"--neurons", "0"}, "", "", "--neurons '0': outside 1 to 4294967295"},
        {"in-degree too big",
         {"--model", "random", "--neurons", "10", "--in-degree", "10"},
         "",
         "",
         "above --neurons - 1"},
        {"in-degree for izh2003", {"--in-degree", "10"}, "", "", "for --model random"},
        {"zero delay", {"--model", "random", "--max-delay", "0"}, "", "", "--max-delay '0': outside 1 to 10000"},
        {"fractional duration", {"--duration", "1.5"}, "", "", "--duration '1.5'"},
        {"record without out", {"--record", "v", "--of", "1"}, "", "", "--record needs --out"},
        {"of past the network", {"--record", "v", "--of", "1000", "--out", "x.h5"}, "", "", "neuron 1000"},
        // Refused before a run that would take minutes.
        {"picture of an unknown kind",
         {"--model", "random", "--neurons", "100000", "--in-degree", "1000", "--duration", "100000", "--raster",
          "r.jpg"},
         "",
         "",
         "--raster 'r.jpg': the file name must end in .png, .svg or .pdf"},
        {"picture without extension", {"--raster", "png"}, "", "", "--raster 'png': the file name must end"},
        {"value missing", {"--seed"}, "", "", "--seed needs a value"},
        {"flag given a value", {"--stdp=1"}, "", "", "--stdp takes no value"},
        {"an operand", {"--seed", "2", "more"}, "", "", "unexpected argument 'more'"},
        {"picture of a run too long", {"--raster", "r.png", "--duration", "10000001"}, "", "", "up to 10000000 ms"},
        {"edges without cells", {}, "", "pre,post,weight\n", "--edges needs --cells"},
        {"model with files", {"--model", "random"}, cell, "pre,post,weight\n", "drop --model"},
        {"too big for memory",
         {"--model", "random", "--neurons", "4000000000", "--in-degree", "100000"},
         "",
         "",
         "the network needs "},
        {"unknown neuron in an edge", {}, cell, "pre,post,weight\n0,1,1\n1,2,1\n", "edges.csv:3: post: no such neuron"},
        {"negative pre", {}, cell, "pre,post,weight\n-1,1,1\n", "edges.csv:2: pre: no such neuron"},
        {"zero delay in an edge", {}, cell, "pre,post,weight,delay_ms\n0,1,1,0\n", "edges.csv:2: delay_ms: outside"},
        {"fractional delay", {}, cell, "pre,post,weight,delay_ms\n0,1,1,1.5\n", "delay_ms: not a whole number"},
        {"a field too many", {}, cell, "pre,post,weight\n0,1,1,7\n", "edges.csv:2: 4 fields, the header has 3"},
        {"a field too few", {}, "a,b,c,d\n0.02,0.2,-65\n", "", "cells.csv:2: 3 fields, the header has 4"},
        {"NaN weight", {}, cell, "pre,post,weight\n0,1,nan\n", "edges.csv:2: weight 'nan': not a finite number"},
        {"infinite cell", {}, "a,b,c,d\n0.02,inf,-65,8\n", "", "cells.csv:2: b 'inf': not a finite number"},
        {"not a number", {}, "a,b,c,d\n0.02,x,-65,8\n", "", "cells.csv:2: b 'x': not a number"},
        {"missing column", {}, "a,b,c\n0.02,0.2,-65\n", "", "cells.csv:1: no column 'd'"},
        {"unknown column", {}, "a,b,c,d,e\n1,1,1,1,1\n", "", "cells.csv:1: unknown column 'e'"},
        {"no such file",
         {"--cells", "/nonexistent/cells.csv"},
         "",
         "",
         "/nonexistent/cells.csv: cannot open: No such file or directory"},
        {"a folder", {"--cells", "/"}, "", "", "/: a folder, not a file"},
        // Past blank lines, a message names the file's own line.
        {"blank lines before a bad edge",
         {},
         "a,b,c,d\n\n0.02,0.2,-65,8\r\n \t\n0.02,0.2,-65,8\n",
         "\npre,post,weight\n\n0,1,1\n\n1,5,1\n\n",
         "edges.csv:6: post: no such neuron"},
        {"blank line before a bad cell", {}, "a,b,c,d\n\n0.02,-1,-65,8,9\n", "", "cells.csv:3: 5 fields"},
        {"a header after blank lines", {}, "\n\na,b,c,e\n", "", "cells.csv:3: unknown column 'e'"},
        {"only blank lines", {}, "\r\n\n  \n", "", "cells.csv: empty, no header"},
        // Whole numbers too large for any network: refused by their range.
        {"a pre of 1e20", {}, cell, "pre,post,weight\n1e20,1,1\n", "edges.csv:2: pre: no such neuron"},
        {"a post of -1e20", {}, cell, "pre,post,weight\n0,-1e20,1\n", "edges.csv:2: post: no such neuron"},
        {"a delay of 1e300",
         {},
         cell,
         "pre,post,weight,delay_ms\n0,1,1,1e300\n",
         "edges.csv:2: delay_ms: outside 1 to 10000"},
        {"hexadecimal in a table",
         {},
         cell,
         "pre,post,weight\n0x1,1,1\n",
         "edges.csv:2: pre '0x1': not a decimal number"},
        {"u0 past a double", {}, "a,b,c,d,v0\n0.02,1e300,-65,8,1e300\n", "", "cells.csv:2: u0: b * v0 is not finite"},
        {"a default named as one",
         {"--model", "random", "--neurons", "50"},
         "",
         "",
         "zandor-net: --neurons 50: the default --in-degree 100 needs at least 101 neurons; give a smaller "
         "--in-degree\n"},
        {"hexadecimal option", {"--seed", "0x8"}, "", "", "--seed '0x8': not a decimal number"},
        {"weight-max past its range", {"--stdp", "--weight-max", "2e6"}, "", "", "--weight-max '2e6': above 1000000"},
        {"HDF5 under another name", {"--out", "x.txt"}, "", "", "--out 'x.txt': the file name must end in .h5"},
        {"the spikes under the checkpoint's name",
         {"--out", "same.h5", "--checkpoint", "./same.h5"},
         "",
         "",
         "--checkpoint './same.h5': the same file as --out"},
    };
    ForEachRow(rows, [&](const TRow& row) {
        // A copy, since the rows are const. Files are written and named only for rows that have
        // text for them, which lets "edges without cells" reach the tool with --edges alone.
        std::vector<std::string> args = row.args;
        if (!row.cells.empty())
            args.insert(args.end(), {"--cells", File("cells.csv", row.cells)});
        if (!row.edges.empty())
            args.insert(args.end(), {"--edges", File("edges.csv", row.edges)});
        const TResult r = Tool(args);
        EXPECT_EQ(r.Status, 2);
        // Not even the CSV header may appear: the refusal has to come before the first byte of
        // output.
        EXPECT_EQ(r.Out, "");
        // A part of the message is enough, because the paths in it contain the folder, which
        // differs from run to run.
        EXPECT_NE(r.Err.find(row.says), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.rfind("zandor-net: ", 0), 0u) << r.Err;
        // One line of reason (and, for a bad command line, the pointer to --help).
        EXPECT_LE(std::count(r.Err.begin(), r.Err.end(), '\n'), 2) << r.Err;
    });
}

// A network larger than the memory: the bytes it needs, in words where 64
// bits do not count them, and the bytes the machine has, whatever learning
// would add.
TEST_F(NetTool, RefusesNetworksLargerThanTheMemoryWithWhatIsAvailable)
{
    struct TRow {
        const char* name;
        std::vector<std::string> args;
        bool counted; // the bytes needed fit in 64 bits
    };
    // The last row asks for (2^32 - 1) * (2^32 - 2) synapses. That count is just under 2^64, so at
    // several bytes each the total cannot be held in 64 bits and must be put in words, not wrapped
    // to a small number that seems to fit. The second row's 4e14 synapses leave plenty of room for
    // an exact count.
    const std::vector<TRow> rows = {
        {"spnet of 1e9 neurons, learning", {"--model", "spnet", "--neurons", "1000000000"}, true},
        {"random learning", {"--model", "random", "--neurons", "4000000000", "--in-degree", "100000", "--stdp"}, true},
        {"izh2003 at the most neurons", {"--neurons", "4294967295"}, false},
        {"random, every other neuron, 64 threads",
         {"--model", "random", "--neurons", "4294967295", "--in-degree", "4294967294", "--jobs", "64"},
         false},
    };
    ForEachRow(rows, [&](const TRow& row) {
        // Read right before the run, to be close to the figure the tool reads for itself. Doubles
        // are exact enough here, as the checks are a plain "greater" and a factor of 2.
        const double machine = double(net::AvailableBytes());
        const TResult r = Tool(row.args);
        EXPECT_EQ(r.Status, 2);
        const std::string needs = "zandor-net: the network needs ";
        ASSERT_EQ(r.Err.rfind(needs, 0), 0u) << r.Err;
        std::string rest = r.Err.substr(needs.size());
        if (row.counted) {
            const std::size_t digits = rest.find_first_not_of("0123456789");
            // std::stod throws on an empty string, so a message without a number has to end the
            // row here.
            ASSERT_GT(digits, 0u) << r.Err;
            EXPECT_GT(std::stod(rest.substr(0, digits)), machine) << r.Err;
            rest = rest.substr(digits);
            ASSERT_EQ(rest.rfind(" bytes; ", 0), 0u) << r.Err;
            // 8 is the length of " bytes; ", as 20 below is that of "2^64 bytes or more; ". Both
            // branches leave rest at the available bytes, so the checks after them serve either
            // form.
            rest = rest.substr(8);
        } else {
            ASSERT_EQ(rest.rfind("2^64 bytes or more; ", 0), 0u) << r.Err;
            rest = rest.substr(20);
        }
        const std::size_t digits = rest.find_first_not_of("0123456789");
        ASSERT_GT(digits, 0u) << r.Err;
        EXPECT_EQ(rest.substr(digits), " are available\n");
        // This machine's, give or take what others took or freed meanwhile.
        const double available = std::stod(rest.substr(0, digits));
        EXPECT_GT(available, machine / 2) << r.Err;
        EXPECT_LT(available, machine * 2) << r.Err;
    });
}

// A checkpoint is refused, with one line and status 2, unless it is whole
// and was written by this version for this run and this network.
TEST_F(NetTool, RefusesCheckpointsOfOtherRuns)
{
    // The checkpoints below are made for exactly these arguments, and each row then adds --resume
    // to them.
    const std::vector<std::string> run = {"--model", "spnet", "--neurons", "200", "--duration", "2000",
                                          "--out",   Dir + "/o.h5"};
    // Parsed by the tool's own parser, so that RunIdentity gives the words the tool will work out
    // for itself. --resume is missing here but given later, which works because the identity does
    // not mention it.
    zandor::TRequest request = zandor::NetworkRequest();
    ASSERT_EQ(zandor::ParseCommandLine("zandor-net", run, request), "");
    std::string version = Tool({"--version"}).Out;
    // The version is what follows the last space of the --version line; pop_back then drops the
    // newline. Taking it from the tool keeps this test right when the version changes.
    version = version.substr(version.rfind(' ') + 1);
    version.pop_back();
    net::TNetwork network;
    // Has to be the network the tool builds for run, 200 neurons and the defaults otherwise.
    // Another one would have a different fingerprint, and the "past the end" row would be refused
    // for the wrong reason.
    ASSERT_FALSE(net::BuildSpnet(200, 1, network, ~0ull));
    const std::uint64_t fingerprint = NetworkFingerprint(network);
    // A null change leaves the checkpoint as it is. A plain function pointer is enough, since the
    // lambdas capture nothing.
    struct TRow {
        const char* name;
        void (*change)(TCheckpoint&);
        bool cut;
        std::string says;
    };
    // Each row spoils one thing in a checkpoint that otherwise matches, so its message can come
    // from one check alone. Flipping the lowest bit always gives another fingerprint, and 2001 is
    // one past the 2000 ms that run asks for.
    const std::vector<TRow> rows = {
        {"cut short", nullptr, true, "damaged or cut short"},
        {"another version", [](TCheckpoint& c) { c.Version = "0.0.1"; }, false, "written by zandor-net 0.0.1"},
        {"another run", [](TCheckpoint& c) { c.Run += " seed=2"; }, false, "written by another run"},
        {"another network", [](TCheckpoint& c) { c.Network ^= 1; }, false, "written for another network"},
        {"past the end", [](TCheckpoint& c) { c.State.Step = 2001; }, false, "at 2001 ms already"},
    };
    ForEachRow(rows, [&](const TRow& row) {
        TCheckpoint c;
        c.Version = version;
        c.Run = RunIdentity(request.Net);
        c.Network = fingerprint;
        if (row.change)
            row.change(c);
        const std::string path = Dir + "/c.ck";
        ASSERT_EQ(WriteCheckpoint(path, c), "");
        // Cut on disk after a complete write. The first 100 bytes stay, so the file is still
        // recognised as a checkpoint and gets another message than the text file at the end of
        // this test.
        if (row.cut) {
            ASSERT_EQ(truncate(path.c_str(), 100), 0);
        }
        std::vector<std::string> args = run;
        args.insert(args.end(), {"--resume", path});
        const TResult r = Tool(args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Err.find(row.says), std::string::npos) << r.Err;
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    });
    const TResult notOne = Tool({"--out", Dir + "/o.h5", "--resume", File("x.ck", "hello, world")});
    EXPECT_EQ(notOne.Status, 2);
    EXPECT_NE(notOne.Err.find("not a zandor-net checkpoint"), std::string::npos) << notOne.Err;
}

TEST_F(NetTool, AFailedWriteIsStatusOne)
{
    // On Linux each write to /dev/full fails for lack of space. stdio may hold the output back
    // until a flush, so the tool sees the failure only if it flushes and checks before it returns.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunNetTool({"--duration", "2000"}, full, err), 1);
    std::fclose(full);
    EXPECT_NE(ReadAll(err).find("No space left"), std::string::npos);
    // An HDF5 file that cannot be made leaves nothing behind.
    const TResult r = Tool({"--duration", "10", "--out", Dir + "/missing/x.h5"});
    // 1, not 2: the arguments are valid, and it is the writing that fails, here because the folder
    // "missing" does not exist.
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("cannot create"), std::string::npos) << r.Err;
}

// What a checkpoint must match, in words that stay as they are; the output
// is its whole path, so that any spelling of it from here resumes (OUT
// stands for the current folder).
TEST(NetToolCheckpoint, RunIdentityKeepsItsWords)
{
    // --duration and --jobs are given but absent from the words, so a resumed run may change them.
    // The learning values are in hexadecimal, which keeps every bit: the third is 0.9 in the first
    // row, as given, and the default 0.95 in the last. "u,v" becomes "vu", so the order of
    // --record does not matter, while --of keeps its order. The first row has a stdp part without
    // --stdp, the second has none. Changing any of these words would make existing checkpoints
    // look like another run's.
    const struct {
        std::vector<std::string> args;
        const char* identity;
    } rows[] = {
        {{"--model", "spnet", "--neurons", "200", "--duration", "2000", "--out", "o.h5", "--snapshot-every", "2",
          "--stdp-decay", "0.9"},
         "model=spnet neurons=200 in-degree=100 max-delay=1 seed=1 cells= edges= out=OUT/o.h5 record= of= "
         "stdp=0x1.999999999999ap-4,0x1.eb851eb851eb8p-4,0x1.ccccccccccccdp-1,0x1.47ae147ae147bp-7,"
         "0x1.ccccccccccccdp-1,0x1.4p+3,1000 snapshot-every=2"},
        {{"--model", "random", "--neurons", "500", "--in-degree", "20", "--max-delay", "4", "--seed",
          "18446744073709551615", "--out", "./x.h5", "--record", "u,v", "--of", "3,1", "--jobs", "2"},
         "model=random neurons=500 in-degree=20 max-delay=4 seed=18446744073709551615 cells= edges= out=OUT/x.h5 "
         "record=vu of=3,1,"},
        {{"--cells", "c.csv", "--edges", "e.csv", "--stdp", "--stdp-every", "500"},
         "model=izh2003 neurons=1000 in-degree=100 max-delay=1 seed=1 cells=c.csv edges=e.csv out= record= of= "
         "stdp=0x1.999999999999ap-4,0x1.eb851eb851eb8p-4,0x1.e666666666666p-1,0x1.47ae147ae147bp-7,"
         "0x1.ccccccccccccdp-1,0x1.4p+3,500 snapshot-every=0"},
    };
    const std::string here = std::filesystem::current_path().string();
    for (const auto& row : rows) {
        // A new request for each row, so that no option of the row before stays set.
        zandor::TRequest request = zandor::NetworkRequest();
        ASSERT_EQ(zandor::ParseCommandLine("zandor-net", row.args, request), "");
        std::string identity = row.identity;
        // at + 4 skips "out=", and the 3 characters replaced are "OUT". The row without an output
        // has "out=" followed by a space, is not found, and stays as written.
        if (const auto at = identity.find("out=OUT/"); at != std::string::npos)
            identity.replace(at + 4, 3, here);
        EXPECT_EQ(RunIdentity(request.Net), identity);
    }
}

// Every row of zandor-net's is in its --help and its man page, and every
// option of the man page is a row; zandor-sweep's rows are not its.
TEST(NetToolDocs, EveryOptionIsInTheHelpAndTheManPage)
{
    const TResult r = Tool({"--help"});
    EXPECT_EQ(r.Status, 0);
    const std::vector<std::string> man = ManEntries(ZANDOR_SOURCE_DIR "/docs/man/zandor-net.1");
    // With no entries the last loop would check nothing and pass.
    ASSERT_FALSE(man.empty());
    for (const zandor::TOption& o : zandor::Options()) {
        // The option table is shared between programs, and a bit in Jobs says which of them take a
        // row.
        if ((o.Jobs & zandor::NetworkJobs) == 0)
            continue;
        // The spaces on both sides keep one name from being found inside a longer one: " --stdp "
        // does not match "--stdp-decay".
        EXPECT_NE(r.Out.find(" --" + std::string(o.Name) + " "), std::string::npos) << o.Name;
        // The tag is made from the metavar as well as the name, so a value named differently in
        // the man page fails too.
        const std::string tag = ManTag(o.Name, o.Metavar);
        EXPECT_TRUE(std::any_of(man.begin(), man.end(), [&](const std::string& e) { return e.find(tag) != e.npos; }))
            << tag;
    }
    // The other direction: an option removed from the table but left in the man page is found
    // here.
    for (const std::string& entry : man)
        EXPECT_NE(zandor::FindOption(ManOption(entry), zandor::NetworkJobs), nullptr) << entry;
    EXPECT_EQ(Tool({"--version"}).Out.rfind("zandor-net (Zandor) ", 0), 0u);
    EXPECT_NE(Tool({"--sweeps", "2"}).Err.find("unknown option '--sweeps'"), std::string::npos);
}

} // namespace
