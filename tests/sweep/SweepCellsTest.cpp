/*
 * Runs the sweep tool on the cells of the table and judges them by the spike times it prints.
 * SpikeTimes turns a command line into times, Intervals and Bursts reduce these to gaps and burst
 * sizes, and a check per cell compares the result with the pattern expected. The remaining tests
 * hold the table's RS to the window's model bit for bit, and check the step size, parameter
 * overrides and the baseline current in the printed rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <numeric>

#include "sim/Neuron.h"
#include "sim/Cycle.h"
#include "tests/sweep/SweepRunTest.h"

using zandor::CellTypes;
using zandor::TCellCycle;
using zandor::TCellType;
using zandor::TCycleRecord;
using zandor::TNeuronModel;
using zandor::TNullChart;

namespace {

// Takes the arguments by value, so --spikes is added to a copy. Row 0 is the header and the time
// is the second column. A bad exit code is recorded but does not end the calling test, which goes
// on with the rows that were printed.
std::vector<double> SpikeTimes(std::vector<std::string> args)
{
    args.push_back("--spikes");
    const TToolRun r = RunSweep(args);
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<double> t;
    const auto lines = SplitLines(r.out);
    for (size_t i = 1; i < lines.size(); ++i)
        t.push_back(std::stod(SplitFields(lines[i]).at(1)));
    return t;
}

// n spikes give n - 1 gaps: {103, 245, 390} becomes {142, 145}. No spike or a single one gives an
// empty result, so callers check the size before they index it.
std::vector<double> Intervals(const std::vector<double>& t)
{
    std::vector<double> isi;
    for (size_t i = 1; i < t.size(); ++i)
        isi.push_back(t[i] - t[i - 1]);
    return isi;
}

// Averages the half-open range from..to - 1. It needs from < to <= x.size(): an empty range would
// divide 0 by 0.
double Mean(const std::vector<double>& x, size_t from, size_t to)
{
    return std::accumulate(x.begin() + from, x.begin() + to, 0.0) / double(to - from);
}

// Spikes closer than `gap` ms form one burst; returns the bursts' sizes.
std::vector<int> Bursts(const std::vector<double>& t, double gap)
{
    std::vector<int> sizes;
    for (size_t i = 0; i < t.size(); ++i) {
        // The first spike opens a burst whatever its time, so back() has an element below. The gap
        // is measured from the previous spike, and one equal to `gap` splits: 0, 5, 40 with a gap
        // of 15 gives sizes {2, 1}.
        if (i == 0 || t[i] - t[i - 1] >= gap)
            sizes.push_back(0);
        ++sizes.back();
    }
    return sizes;
}

// Each cell at a current where the book shows its pattern, told by spike
// times. FS needs --dt 0.25: forward Euler at 1 ms overflows for it.
TEST(SweepCells, EachCellShowsItsFiringPattern)
{
    using Check = void (*)(const std::vector<double>& t);
    const struct {
        const char* name;
        std::vector<std::string> args;
        // The checks return void because ASSERT_* leaves its function with a plain return. A
        // failed one ends just that check, and the next cell is still run.
        Check check;
    } cases[] = {
        {"RS: regular, the window's reset times",
         {"--cell", "RS", "--current", "70"},
         [](const std::vector<double>& t) {
             ASSERT_GE(t.size(), 3u);
             // Exact comparison works here because the clock moves in whole milliseconds at the
             // default step.
             EXPECT_EQ(std::vector<double>(t.begin(), t.begin() + 3), (std::vector<double>{103, 245, 390}));
         }},
        {"IB: an initial burst, then single spikes",
         {"--cell", "IB", "--current", "500", "--window", "100,900"},
         [](const std::vector<double>& t) {
             const auto isi = Intervals(t);
             ASSERT_GE(isi.size(), 5u);
             // The first gap must be under 0.3 of the shortest later one. The size check above
             // keeps min_element from being dereferenced on an empty range.
             EXPECT_LT(isi[0], 0.3 * *std::min_element(isi.begin() + 1, isi.end()));
             const auto sizes = Bursts(t, 40);
             EXPECT_EQ(sizes[0], 2);
             EXPECT_TRUE(std::all_of(sizes.begin() + 1, sizes.end(), [](int n) { return n == 1; }));
         }},
        {"CH: repeated bursts",
         {"--cell", "CH", "--current", "300", "--window", "100,900"},
         [](const std::vector<double>& all) {
             std::vector<double> t; // a burst under way may end after the window
             std::copy_if(all.begin(), all.end(), std::back_inserter(t), [](double x) { return x < 900; });
             const auto sizes = Bursts(t, 15);
             ASSERT_GE(sizes.size(), 8u);
             EXPECT_TRUE(std::all_of(sizes.begin(), sizes.end(), [](int n) { return n >= 2; }));
         }},
        {"FS: high rate, little adaptation",
         {"--cell", "FS", "--current", "400", "--window", "100,900", "--dt", "0.25"},
         [](const std::vector<double>& t) {
             ASSERT_GE(t.size(), 40u); // above 50 Hz over 800 ms
             const auto isi = Intervals(t);
             // 40 spikes give at least 39 gaps, so the first five and the last five do not
             // overlap.
             EXPECT_LT(Mean(isi, isi.size() - 5, isi.size()), 1.5 * Mean(isi, 0, 5));
         }},
        {"LTS: adaptation",
         {"--cell", "LTS", "--current", "200", "--window", "100,900"},
         [](const std::vector<double>& t) {
             const auto isi = Intervals(t);
             ASSERT_GE(isi.size(), 8u);
             EXPECT_LT(isi[0], 0.75 * Mean(isi, 1, isi.size()));
         }},
        {"TC: a rebound burst after a hyperpolarising window",
         {"--cell", "TC", "--current", "-600", "--window", "100,500"},
         [](const std::vector<double>& t) {
             ASSERT_GE(t.size(), 3u);
             // The window closes at 500 ms, so a first spike after that is a response to the
             // release and not to the current itself.
             EXPECT_GT(t.front(), 500);
             EXPECT_LT(t.back(), 650); // then quiet
             // The braces make a vector of one element, the spike count: all spikes belong to a
             // single burst.
             EXPECT_EQ(Bursts(t, 50), std::vector<int>{int(t.size())});
         }},
        {"RTN: a rebound burst",
         {"--cell", "RTN", "--current", "-600", "--window", "100,500"},
         [](const std::vector<double>& t) {
             ASSERT_GE(t.size(), 3u);
             EXPECT_GT(t.front(), 500);
             EXPECT_EQ(Bursts(t, 20), std::vector<int>{int(t.size())});
         }},
        {"RTN: a burst at the onset, then tonic",
         {"--cell", "RTN", "--current", "200", "--window", "100,900"},
         [](const std::vector<double>& t) {
             const auto sizes = Bursts(t, 15);
             ASSERT_GE(sizes.size(), 5u);
             EXPECT_GE(sizes[0], 3);
             // After the onset burst each later spike must stand alone, at least 15 ms from its
             // neighbours.
             EXPECT_TRUE(std::all_of(sizes.begin() + 1, sizes.end(), [](int n) { return n == 1; }));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(SpikeTimes(c.args));
    }
}

TEST(SweepCells, RsThroughTheTableCyclesBitForBitLikeTheWindow)
{
    TNullChart chart;
    const TCellType& rs = CellTypes()[0];
    // The first and last currents are the ends of the window's slider range.
    for (const float I : {1e-6f, 10.0f, 51.5f, 70.0f}) {
        TNeuronModel window;
        window.Init();
        TCellCycle cell(rs, rs.Params, 1, false);
        // Three sweeps of 1002 cycles, so the comparison also covers the return to the start of a
        // sweep.
        for (int i = 0; i < 3 * 1002; ++i) {
            const TCycleRecord w = window.Cycle(I, 1, 1000, chart), c = cell.Cycle(I, 1, 1000);
            // The bits are compared because == on floats would let 0 and -0 pass as equal.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(c.NextV), std::bit_cast<std::uint32_t>(w.NextV)) << I << " " << i;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(c.NextU), std::bit_cast<std::uint32_t>(w.NextU)) << I << " " << i;
            ASSERT_EQ(c.DataCnt, w.DataCnt);
            ASSERT_EQ(c.Reset, w.Reset);
            // The cell has to report the wrap on the very cycle that brings the window's counter
            // back to 0.
            ASSERT_EQ(c.Wrapped, window.DataCnt == 0);
        }
    }
}

TEST(SweepCells, SmallerStepKeepsTheSweepAtThousandMs)
{
    const TToolRun r = RunSweep({"--dt", "0.25", "--sweeps", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = SplitLines(r.out);
    // A sweep has 1000 / 0.25 + 2 = 4002 rows, and the header comes on top.
    ASSERT_EQ(lines.size(), 1u + 2 * 4002);
    // Row 4002 is the last of sweep 1, at 4001 * 0.25 = 1000.25 ms; the next row starts sweep 2
    // with its clock at 0.
    EXPECT_EQ(lines[4002].substr(0, 10), "1,1000.25,");
    EXPECT_EQ(lines[4003].substr(0, 4), "2,0,");
}

TEST(SweepCells, ParamsOverrideTheCellWhateverTheOrder)
{
    // vr is also the start: the first row's LastV.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--param", "vr=-62", "--cell", "IB"},
                                                                  {"--cell=IB", "--param=vr=-62"}}) {
        const TToolRun r = RunSweep(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(SplitFields(SplitLines(r.out).at(1)).at(4), "-62");
    }
    // A faster recovery silences RS at 70 pA.
    EXPECT_TRUE(SpikeTimes({"--param", "b=20"}).empty());
}

} // namespace

// Outside the window the current is the baseline: 1 pA unless given, so that
// the default stays the window's replay.
TEST(SweepCells, TheBaselineIsTheCurrentOutsideTheWindow)
{
    // Giving the default explicitly must not change a byte of the output.
    EXPECT_EQ(RunSweep({"--cell", "RS", "--baseline", "1"}).out, RunSweep({}).out);
    const TToolRun r = RunSweep({"--cell", "RS", "--baseline", "-5", "--window", "100,200", "--current", "30"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 1003u);
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto f = SplitFields(lines[i]);
        const double clock = std::stod(f[1]);
        // The window is open at both ends: clocks 101 to 199 carry 30 pA, while 100 and 200 still
        // carry the baseline.
        ASSERT_EQ(std::stod(f[2]), clock > 100 && clock < 200 ? 30.0 : -5.0) << lines[i];
    }
    ExpectRefused({"--baseline", "20000"}, "--baseline '20000': outside -1000 to 10000 pA");
    ExpectRefused({"--baseline", "x"}, "--baseline 'x': not a number");
}
