// zandor-net as a whole: its output, its refusals and its write failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "nettool/NetTool.h"
#include "nettool/Options.h"
#include "tests/common/Rows.h"

namespace {

struct TResult {
    int Status;
    std::string Out, Err;
};

std::string ReadAll(std::FILE* f)
{
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

TResult Tool(const std::vector<std::string>& args)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunNetTool(args, out, err);
    return {status, ReadAll(out), ReadAll(err)};
}

class NetTool : public ::testing::Test {
protected:
    std::string Dir;
    void SetUp() override
    {
        char tmpl[] = "/tmp/nettool-XXXXXX";
        Dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::system(("rm -rf " + Dir).c_str()); }
    std::string File(const std::string& name, const std::string& text)
    {
        std::ofstream(Dir + "/" + name) << text;
        return Dir + "/" + name;
    }
};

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
    ASSERT_GT(one.Out.size(), 10000u);
    EXPECT_EQ(with({"--jobs", "2", "--seed", "4"}).Out, one.Out);
    EXPECT_EQ(with({"--jobs", "1", "--seed", "4"}).Out, one.Out);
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
    const std::string cell = "a,b,c,d\n0.02,0.2,-65,8\n0.02,0.2,-65,8\n";
    const std::vector<TRow> rows = {
        {"unknown option", {"--neuronz", "5"}, "", "", "unrecognized option or missing value '--neuronz'"},
        {"unknown model", {"--model", "izh"}, "", "", "--model 'izh': not izh2003 or random"},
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
        {"edges without cells", {}, "", "pre,post,weight\n", "--edges needs --cells"},
        {"model with files", {"--model", "random"}, cell, "pre,post,weight\n", "drop --model"},
        {"too big for memory",
         {"--model", "random", "--neurons", "4000000000", "--in-degree", "100000"},
         "",
         "",
         "the network needs 9"},
        {"unknown neuron in an edge", {}, cell, "pre,post,weight\n0,1,1\n1,2,1\n", "edges.csv:3: post: no such neuron"},
        {"negative pre", {}, cell, "pre,post,weight\n-1,1,1\n", "edges.csv:2: pre: no such neuron"},
        {"zero delay in an edge", {}, cell, "pre,post,weight,delay_ms\n0,1,1,0\n", "edges.csv:2: delay_ms: outside"},
        {"fractional delay", {}, cell, "pre,post,weight,delay_ms\n0,1,1,1.5\n", "delay_ms: not a whole number"},
        {"a field too many", {}, cell, "pre,post,weight\n0,1,1,7\n", "edges.csv:2: 4 fields, the header has 3"},
        {"a field too few", {}, "a,b,c,d\n0.02,0.2,-65\n", "", "cells.csv:2: 3 fields, the header has 4"},
        {"NaN weight", {}, cell, "pre,post,weight\n0,1,nan\n", "edges.csv:2: weight 'nan': not finite"},
        {"infinite cell", {}, "a,b,c,d\n0.02,inf,-65,8\n", "", "cells.csv:2: b 'inf': not finite"},
        {"not a number", {}, "a,b,c,d\n0.02,x,-65,8\n", "", "cells.csv:2: b 'x': not a number"},
        {"missing column", {}, "a,b,c\n0.02,0.2,-65\n", "", "cells.csv:1: no column 'd'"},
        {"unknown column", {}, "a,b,c,d,e\n1,1,1,1,1\n", "", "cells.csv:1: unknown column 'e'"},
        {"no such file", {"--cells", "/nonexistent/cells.csv"}, "", "", "/nonexistent/cells.csv: cannot open"},
    };
    ForEachRow(rows, [&](const TRow& row) {
        std::vector<std::string> args = row.args;
        if (!row.cells.empty())
            args.insert(args.end(), {"--cells", File("cells.csv", row.cells)});
        if (!row.edges.empty())
            args.insert(args.end(), {"--edges", File("edges.csv", row.edges)});
        const TResult r = Tool(args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find(row.says), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.rfind("zandor-net: ", 0), 0u) << r.Err;
        // One line of reason (and, for a bad command line, the pointer to --help).
        EXPECT_LE(std::count(r.Err.begin(), r.Err.end(), '\n'), 2) << r.Err;
    });
}

TEST_F(NetTool, AFailedWriteIsStatusOne)
{
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunNetTool({"--duration", "2000"}, full, err), 1);
    std::fclose(full);
    EXPECT_NE(ReadAll(err).find("No space left"), std::string::npos);
    // An HDF5 file that cannot be made leaves nothing behind.
    const TResult r = Tool({"--duration", "10", "--out", Dir + "/missing/x.h5"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("cannot create"), std::string::npos) << r.Err;
}

TEST(NetToolHelp, NamesEveryOptionOfTheTable)
{
    const TResult r = Tool({"--help"});
    EXPECT_EQ(r.Status, 0);
    for (const TOptionRow& row : NetOptionTable())
        EXPECT_NE(r.Out.find(std::string("--") + row.Name), std::string::npos) << row.Name;
    EXPECT_EQ(Tool({"--version"}).Out.rfind("zandor-net (Zandor) ", 0), 0u);
}

} // namespace
