#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "sweep/SweepTool.h"

namespace {

struct ToolRun {
    int code;
    std::string out, err;
};

ToolRun RunTool(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int code = RunSweepTool(args, out, err);
    return {code, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(SweepTool, BadInputWritesOneLineToStderrOnlyAndExits2)
{
    const struct {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{"--current", "abc"}, "--current 'abc'"},
        {{"--current", "70.0001"}, "--current '70.0001'"},
        {{"--current", "0"}, "--current '0'"},
        {{"--current", "nan"}, "--current 'nan'"},
        {{"--current", "5x"}, "--current '5x'"},
        {{"--current"}, "--current needs a value"},
        {{"--window", "0,1000"}, "--window '0,1000'"},
        {{"--window", "1,1001"}, "--window '1,1001'"},
        {{"--window", "600,500"}, "--window '600,500'"},
        {{"--window", "5"}, "--window '5'"},
        {{"--window", "1.5,10"}, "--window '1.5,10'"},
        {{"--sweeps", "0"}, "--sweeps '0'"},
        {{"--sweeps", "1001"}, "--sweeps '1001'"},
        {{"--sweeps", "two"}, "--sweeps 'two'"},
        {{"--frobnicate"}, "'--frobnicate'"},
        {{"--sweeps=0"}, "--sweeps '0'"},
    };
    for (const auto& c : cases) {
        const ToolRun r = RunTool(c.args);
        EXPECT_EQ(r.code, 2) << c.mentions;
        EXPECT_EQ(r.out, "") << c.mentions;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(SweepTool, AcceptsTheRangeEnds)
{
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--current", "1e-6"}, {"--current=70"}, {"--window", "1,1"}, {"--window", "1000,1000"}}) {
        TSweepOptions o;
        EXPECT_EQ(ParseSweepOptions(args, o), "") << args[0];
    }
}

TEST(SweepTool, OneRowPerCycleWithHeader)
{
    const ToolRun r = RunTool({"--sweeps", "2", "--current", "70"});
    ASSERT_EQ(r.code, 0);
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u + 2 * 1002);
    EXPECT_EQ(lines[0], "sweep,DataCnt,I,level,LastV,NextV,NextU,reset");
    EXPECT_EQ(lines[1].substr(0, 24), "1,0,1,-68.5714264,-60,-5");
    EXPECT_EQ(lines[1002].substr(0, 7), "1,1001,");
    EXPECT_EQ(lines[1003].substr(0, 4), "2,0,");
    // The first reset of the first sweep, at 103, lands on -50.
    EXPECT_EQ(lines[104].substr(0, 10), "1,103,70,3");
    EXPECT_NE(lines[104].find(",-50,"), std::string::npos);
    EXPECT_EQ(lines[104].back(), '1');
}

TEST(SweepTool, HelpGoesToStdout)
{
    const ToolRun r = RunTool({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: zandor-sweep"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

} // namespace
