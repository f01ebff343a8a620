/*
 * Checks the tool's entry points from the outside in: turning argc and argv into arguments,
 * parsing the options, and whole runs through RunSweep. The parser reports by its returned string,
 * where an empty one means success, while a run reports by exit code and its two streams.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sweep/SweepRunTest.h"

using zandor::CommandArgs;
using zandor::ParseSweepOptions;
using zandor::TSweepOptions;

namespace {

// A program may be started with no argv[0] at all (execve with an empty argv).
TEST(SweepTool, CommandArgsWithoutAProgramName)
{
    char name[] = "zandor-sweep", option[] = "--help";
    char* argv[] = {name, option, nullptr};
    EXPECT_EQ(CommandArgs(2, argv), std::vector<std::string>{"--help"});
    // The option is still in the array, so this shows that the count decides where the arguments
    // end.
    EXPECT_EQ(CommandArgs(1, argv), std::vector<std::string>{});
    char* none[] = {nullptr};
    EXPECT_EQ(CommandArgs(0, none), std::vector<std::string>{});
}

TEST(SweepTool, AcceptsTheRangeEnds)
{
    // Both ways of giving a value are covered, as a separate argument and after an equals sign.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--current", "1e-6"}, {"--current=70"}, {"--window", "1,1"}, {"--window", "1000,1000"}}) {
        TSweepOptions o;
        EXPECT_EQ(ParseSweepOptions(args, o), "") << args[0];
    }
}

TEST(SweepTool, OneRowPerCycleWithHeader)
{
    const TToolRun r = RunSweep({"--sweeps", "2", "--current", "70"});
    ASSERT_EQ(r.code, 0);
    const auto lines = SplitLines(r.out);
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
    const TToolRun r = RunSweep({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: zandor-sweep"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

} // namespace
