/*
 * Checks --grid, --fi and --shard by comparing runs with one another instead of with stored
 * output. Each grid point must equal a separate run of its own values, and the shards, joined in
 * order, must give the text of the whole grid whatever the number of jobs. The Slurm tests set the
 * array variables in the process environment, which --shard slurm reads during parsing, and clear
 * them between cases. Two tables of bad input pin the words of the refusals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "tests/sweep/SweepRunTest.h"

using zandor::ParseSweepOptions;
using zandor::TSweepOptions;

namespace {

// Both axes include their end: a takes 0.01, 0.015, 0.02, 0.025 and 0.03, the current 300 to 900
// in steps of 150. That makes 25 points.
const std::vector<std::string> TwoAxes{"--cell", "IB", "--grid", "a=0.01:0.03:0.005", "--grid", "current=300:900:150"};

// Appends to a copy, so the shared base arguments stay as they are for the next run.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(SweepGrid, PointsInGridOrderWithValuesThatReadBackExactly)
{
    const TToolRun r = RunSweep(TwoAxes);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 1u + 5 * 5);
    EXPECT_EQ(lines[0], "a,current_pA,spikes,rate_hz,first_spike_ms,mean_isi_ms,cv_isi");
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const auto f = SplitFields(lines[size_t(1 + 5 * i + j)]);
            // Two axis columns, then the five spike statistics.
            ASSERT_EQ(f.size(), 7u);
            // From the integer index, as the model's single: no drift along the axis.
            EXPECT_EQ(std::strtof(f[0].c_str(), nullptr), float(0.01 + i * 0.005)) << f[0];
            EXPECT_EQ(std::strtof(f[1].c_str(), nullptr), float(300 + j * 150.0)) << f[1];
            // Each point is the F-I row of its own run.
            const TToolRun one = RunSweep({"--cell", "IB", "--param", "a=" + f[0], "--fi", f[1] + ":" + f[1] + ":1"});
            // The printed texts of a and the current go back in as arguments, so a value that did
            // not read back exactly could give another row. A --fi from a current to itself is one
            // point; its row lacks the a column, so f[0] is left out.
            EXPECT_EQ(SplitFields(SplitLines(one.out).at(1)),
                      (std::vector<std::string>{f[1], f[2], f[3], f[4], f[5], f[6]}));
        }
}

TEST(SweepGrid, ShardsJoinIntoTheWholeGridForAnyJobs)
{
    const std::string whole = RunSweep(TwoAxes).out;
    EXPECT_EQ(RunSweep(With(TwoAxes, {"--jobs", "1"})).out, whole);
    EXPECT_EQ(RunSweep(With(TwoAxes, {"--jobs", "7"})).out, whole);
    // 2, 3 and 7 do not divide 25, so shards differ in size. With 40 shards some hold no point and
    // must still exit with 0 and add no row.
    for (const int n : {1, 2, 3, 7, 25, 40}) {
        std::string joined;
        for (int k = 1; k <= n; ++k) {
            const TToolRun r =
                RunSweep(With(TwoAxes, {"--shard", std::to_string(k) + "/" + std::to_string(n), "--jobs", "2"}));
            ASSERT_EQ(r.code, 0) << r.err;
            joined += r.out;
        }
        // Equality with the whole also means that the header appears once, ahead of the first row,
        // and is not repeated by later shards.
        EXPECT_EQ(joined, whole) << n << " shards";
    }
    const auto lines = SplitLines(RunSweep(With(TwoAxes, {"--no-header", "--shard", "1/2"})).out);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0].substr(0, 9), "0.01,300,");
}

TEST(SweepGrid, FiIsTheGridOfOneCurrentAxisAndShardsToo)
{
    const std::vector<std::string> fi{"--cell", "CH", "--fi", "0:400:25"};
    const std::string whole = RunSweep(fi).out;
    EXPECT_EQ(RunSweep({"--cell", "CH", "--grid", "current=0:400:25"}).out, whole);
    // 0 to 400 in steps of 25 is 17 points, an odd number, so the two halves are unequal here too.
    EXPECT_EQ(RunSweep(With(fi, {"--shard", "1/2"})).out + RunSweep(With(fi, {"--shard", "2/2"})).out, whole);
}

// A pattern's grid: each point is the whole protocol with its a, b, c, d;
// every spike counts, and the rate is per second of the protocol.
TEST(SweepGrid, APatternsPointsAreItsOwnRuns)
{
    const std::vector<std::string> grid{"--feature", "F", "--grid", "a=0.005:0.02:0.005", "--grid", "d=4:10:3"};
    const TToolRun r = RunSweep(grid);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = SplitLines(r.out);
    // Four values of a times three of d (4, 7 and 10), plus the header.
    ASSERT_EQ(lines.size(), 1u + 4 * 3);
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto f = SplitFields(lines[i]);
        const auto spikes =
            SplitLines(RunSweep({"--feature", "F", "--param", "a=" + f[0], "--param", "d=" + f[1], "--spikes"}).out);
        // The header and at least one spike, since spikes[1] is read below.
        ASSERT_GE(spikes.size(), 2u) << lines[i];
        EXPECT_EQ(f[2], std::to_string(spikes.size() - 1)) << lines[i];
        EXPECT_NEAR(std::stod(f[3]), double(spikes.size() - 1) * 1000 / 85, 1e-6) << lines[i]; // F runs 85 ms
        // A pattern's spike rows start with the time, and stod stops at the first character that
        // is not part of the number, so the whole line can be passed.
        EXPECT_EQ(std::stod(f[4]), std::stod(spikes[1])) << lines[i];
        // The mean of the gaps between consecutive spikes: (last - first) / gaps.
        ASSERT_GE(spikes.size(), 4u) << "three gaps tell consecutive gaps from gaps to the first spike";
        // The lines are a header and n spikes, so there are size() - 2 gaps. Their sum telescopes
        // to last minus first.
        EXPECT_NEAR(std::stod(f[5]), (std::stod(spikes.back()) - std::stod(spikes[1])) / double(spikes.size() - 2),
                    1e-6)
            << lines[i];
    }
    // The second shard prints no header, so plain concatenation restores the whole output.
    EXPECT_EQ(RunSweep(With(grid, {"--shard", "1/2"})).out + RunSweep(With(grid, {"--shard", "2/2"})).out, r.out);
}

// The environment belongs to the process and outlives a test, so each variable these tests set has
// to be removed again or later tests would see it.
class SlurmEnvironment : public ::testing::Test {
protected:
    // Also called by hand before each case of a table: it drops what the previous case set, and
    // what the shell that started the tests may have passed on. Unsetting a name that is not set
    // does no harm.
    void TearDown() override
    {
        for (const char* name : {"SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_MIN", "SLURM_ARRAY_TASK_COUNT",
                                 "SLURM_ARRAY_TASK_STEP", "SLURM_ARRAY_TASK_MAX"})
            unsetenv(name);
    }
    // Overwrites the names given and leaves the others alone, so callers clear first when a case
    // depends on a variable being absent.
    static void Set(const std::map<std::string, std::string>& values)
    {
        for (const auto& [name, value] : values)
            setenv(name.c_str(), value.c_str(), 1);
    }
};

TEST_F(SlurmEnvironment, TheArrayTaskPicksItsShard)
{
    // The place is (ID - MIN) / STEP + 1, with a missing STEP counting as 1. ID 8 from MIN 5 is
    // place 4; ID 6 from 0 in steps of 2 is place 4 as well. MAX may be absent.
    const struct {
        std::map<std::string, std::string> env;
        long long k, n;
    } cases[] = {
        {{{"SLURM_ARRAY_TASK_ID", "0"}, {"SLURM_ARRAY_TASK_MIN", "0"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}, 1, 4},
        {{{"SLURM_ARRAY_TASK_ID", "8"}, {"SLURM_ARRAY_TASK_MIN", "5"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}, 4, 4},
        {{{"SLURM_ARRAY_TASK_ID", "6"},
          {"SLURM_ARRAY_TASK_MIN", "0"},
          {"SLURM_ARRAY_TASK_COUNT", "4"},
          {"SLURM_ARRAY_TASK_STEP", "2"}},
         4,
         4},
        {{{"SLURM_ARRAY_TASK_ID", "3"},
          {"SLURM_ARRAY_TASK_MIN", "1"},
          {"SLURM_ARRAY_TASK_MAX", "100"},
          {"SLURM_ARRAY_TASK_COUNT", "100"}},
         3,
         100},
    };
    for (const auto& c : cases) {
        TearDown();
        Set(c.env);
        TSweepOptions o;
        // An empty string means the options were accepted. Parsing alone settles the shard, so no
        // grid is run here.
        ASSERT_EQ(ParseSweepOptions({"--grid", "a=0.01:0.02:0.01", "--shard", "slurm"}, o), "");
        EXPECT_EQ(o.Shard.K, c.k);
        EXPECT_EQ(o.Shard.N, c.n);
    }
}

// sbatch --array=7 of a job once submitted as --array=1-10: the task sees an
// array of one. --shard slurm cannot place it and says so; the explicit K/N
// of the README's script places it whatever Slurm says.
TEST_F(SlurmEnvironment, ATaskRunAgainAloneKeepsItsShard)
{
    // ID, MIN and MAX agree and the count is 1, which would otherwise read as shard 1 of 1, the
    // whole grid.
    Set({{"SLURM_ARRAY_TASK_ID", "7"},
         {"SLURM_ARRAY_TASK_MIN", "7"},
         {"SLURM_ARRAY_TASK_MAX", "7"},
         {"SLURM_ARRAY_TASK_COUNT", "1"}});
    ExpectRefused({"--grid", "a=0.01:0.1:0.01", "--shard", "slurm"}, "an array of one task cannot tell its place");
    // The Slurm variables are still set at this point, so the run shows that an explicit K/N does
    // not consult them.
    const TToolRun again = RunSweep({"--grid", "a=0.01:0.1:0.01", "--shard", "7/10"});
    TearDown();
    const TToolRun whole = RunSweep({"--grid", "a=0.01:0.1:0.01", "--no-header"});
    ASSERT_EQ(again.code, 0) << again.err;
    // Ten points in ten shards is one point each; the seventh is index 6 because the reference run
    // has no header. Shard 7 prints no header of its own.
    EXPECT_EQ(again.out, SplitLines(whole.out)[6] + "\n");
}

TEST_F(SlurmEnvironment, AMissingOrStrayVariableIsOneLineAndExit2)
{
    // Each case breaks one condition. With MIN 0 and COUNT 4 the tasks are 0 to 3, so 4 is
    // outside. The listed tasks 1, 5 and 9 report a count of 3, whereas 1 to 9 in steps of 1 would
    // be 9 tasks.
    const struct {
        std::map<std::string, std::string> env;
        const char* mentions;
    } cases[] = {
        {{}, "SLURM_ARRAY_TASK_ID is not set"},
        {{{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_MIN", "0"}}, "SLURM_ARRAY_TASK_COUNT is not set"},
        {{{"SLURM_ARRAY_TASK_ID", "x"}, {"SLURM_ARRAY_TASK_MIN", "0"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
         "SLURM_ARRAY_TASK_ID is 'x'"},
        {{{"SLURM_ARRAY_TASK_ID", "4"}, {"SLURM_ARRAY_TASK_MIN", "0"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
         "task 4 is not one of 4"},
        {{{"SLURM_ARRAY_TASK_ID", "-1"}, {"SLURM_ARRAY_TASK_MIN", "0"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
         "SLURM_ARRAY_TASK_ID is '-1', below 0"},
        {{{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_COUNT", "1000001"}},
         "SLURM_ARRAY_TASK_COUNT is 1000001, more than 1000000 tasks"},
        {{{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_COUNT", "0"}},
         "SLURM_ARRAY_TASK_COUNT is '0', below 1"},
        {{{"SLURM_ARRAY_TASK_ID", "99999999999999999999"},
          {"SLURM_ARRAY_TASK_MIN", "1"},
          {"SLURM_ARRAY_TASK_COUNT", "4"}},
         "SLURM_ARRAY_TASK_ID is '99999999999999999999', out of range"},
        // --array=1,5,9: three tasks that are no range.
        {{{"SLURM_ARRAY_TASK_ID", "5"},
          {"SLURM_ARRAY_TASK_MIN", "1"},
          {"SLURM_ARRAY_TASK_MAX", "9"},
          {"SLURM_ARRAY_TASK_COUNT", "3"}},
         "the array's 3 tasks do not fill 1 to 9 in steps of 1"},
    };
    for (const auto& c : cases) {
        // Without this a variable from the case before could stand in for the one this case leaves
        // out.
        TearDown();
        Set(c.env);
        ExpectRefused({"--grid", "a=0.01:0.02:0.01", "--shard", "slurm"}, c.mentions);
    }
}

TEST(SweepGrid, BadGridsAreRefusedWithOneLineAndExit2)
{
    // Counts include both ends of an axis. a=0:1:1e-5 has 100001 values and d=0:1:1e-3 has 1001,
    // together 100101001, just over the limit though each axis alone is under it. The pair with
    // the current is given in both orders because the limit must hold whichever axis comes first.
    // For the heat map, 1001 * 1001 = 1002001 points is just over its own limit.
    const struct {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{"--grid", "a=0.05:0.01:0.01"}, "empty axis"},
        {{"--grid", "a=0.01:0.05:0"}, "STEP > 0"},
        {{"--grid", "a=0.01:0.05:-0.01"}, "STEP > 0"},
        {{"--grid", "a=0:1:1e-9"}, "more than 100000000 points"},
        {{"--grid", "a=0:1:1e-5", "--grid", "d=0:1:1e-3"}, "more than 100000000 points in the grid"},
        {{"--grid", "a=0:1:1e-5", "--grid", "current=0:1000:0.001"}, "more than 100000000 points in the grid"},
        {{"--grid", "current=0:1000:0.001", "--grid", "a=0:1:1e-5"}, "more than 100000000 points in the grid"},
        {{"--grid", "tau=0:1:0.5"}, "unknown axis"},
        {{"--grid", "a=0:1"}, "NAME=FROM:TO:STEP"},
        {{"--grid", "a"}, "NAME=FROM:TO:STEP"},
        {{"--grid", "a=0:x:1"}, "NAME=FROM:TO:STEP"},
        // A number that is no finite one gets the reason --current gives.
        {{"--grid", "current=nan:10:1"}, "--grid 'current=nan:10:1': FROM: not a finite number"},
        {{"--grid", "a=0:1e400:1"}, "TO: out of range"},
        {{"--grid", "a=0:1:-inf"}, "STEP: not a finite number"},
        {{"--grid", "a=0:1:1", "--grid", "a=0:2:1"}, "given twice"},
        {{"--grid", "a=0:1:1", "--grid", "b=0:1:1", "--grid", "c=0:1:1", "--grid", "d=0:1:1"}, "more than 3 axes"},
        {{"--grid", "C=0:100:50"}, "C must be above 0"},
        {{"--grid", "current=0:20000:1000"}, "-1000 to 10000"},
        {{"--grid", "current=0:100:50", "--current", "5"}, "both set the current"},
        {{"--grid", "a=0:1:1", "--param", "a=0.5"}, "both set a"},
        {{"--grid", "a=0:1:1", "--fi", "0:1:1"}, "--grid runs its own points"},
        {{"--grid", "a=0:1:1", "--spikes"}, "--grid runs its own points"},
        {{"--grid", "a=0:1:1", "--plot", "x.png"}, "heat map"},
        {{"--grid", "a=0:1:1", "--grid", "d=0:1:1", "--plot", "x.gif"}, ".png, .svg or .pdf"},
        {{"--grid", "a=0:1:1", "--grid", "d=0:1:1", "--plot", "x.png", "--shard", "1/2"}, "does not go with --plot"},
        {{"--grid", "a=0:1:1e-3", "--grid", "d=0:1:1e-3", "--plot", "x.png"}, "at most 1000000 points"},
        {{"--grid", "current=0:1:1", "--feature", "A"}, "a pattern's current is the paper's protocol"},
        {{"--grid", "k=0:1:1", "--feature", "A"}, "a pattern has the parameters a, b, c and d"},
        {{"--grid", "a=0:1:1", "--atlas", "x.png"}, "does not go with --atlas"},
        {{"--grid", "a=0:1:1", "--shard", "0/3"}, "1 <= K <= N"},
        {{"--grid", "a=0:1:1", "--shard", "4/3"}, "1 <= K <= N"},
        {{"--grid", "a=0:1:1", "--shard", "1/3000000"}, "1 <= K <= N"},
        {{"--grid", "a=0:1:1", "--shard", "one"}, "K/N or slurm"},
        {{"--shard", "1/2"}, "--shard splits the points"},
    };
    // A case passes on the part of the message that names its reason, so a refusal for some other
    // reason does not count.
    for (const auto& c : cases)
        ExpectRefused(c.args, c.mentions);
}

} // namespace
