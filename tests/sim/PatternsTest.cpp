/*
 * Runs each spiking pattern of the table and the phase planes built from patterns and cells, and
 * compares them with results worked out by hand or read from the spikes. Most checks of a run go
 * through one chain: a key is looked up, the pattern is integrated into a list of steps, and the
 * times of the steps marked as spikes are judged. Stimulus edges, single steps and overridden
 * parameters are tested apart, so that a wrong signature can be traced to its cause. The phase
 * plane checks integrate nothing: they compare the crossings found with the roots of the
 * equations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sim/Patterns.h"
#include "sim/PhasePlane.h"

using zandor::CellPhasePlane;
using zandor::Equilibria;
using zandor::FindCellType;
using zandor::FindPattern;
using zandor::FiniteStep;
using zandor::PatternCurrent;
using zandor::PatternPhasePlane;
using zandor::Patterns;
using zandor::PatternStartU;
using zandor::PatternTitle;
using zandor::RunPattern;
using zandor::TCellType;
using zandor::TPattern;
using zandor::TPatternParams;
using zandor::TPatternStep;
using zandor::TPhasePlane;
using zandor::TPhasePoint;

namespace {

// The key must be one the table knows. EXPECT_NE names a key that was not found but does not leave
// the function.
const TPattern& Pattern(const char* key)
{
    const TPattern* p = FindPattern(key);
    EXPECT_NE(p, nullptr) << key;
    return *p;
}

// Uses the pattern's own parameters and step. Times come out ascending, in step order, which the
// interval and burst helpers rely on.
std::vector<double> SpikeTimes(const TPattern& p)
{
    std::vector<double> t;
    for (const TPatternStep& s : RunPattern(p))
        if (s.Spike)
            t.push_back(s.T);
    return t;
}

// Both ends are open: a spike exactly at from or to is not counted.
long Count(const std::vector<double>& t, double from, double to)
{
    return std::count_if(t.begin(), t.end(), [&](double x) { return x > from && x < to; });
}

// What each panel of the figure shows, read from its spikes: the count, and
// when they come relative to the stimulus.
TEST(Patterns, EachRunShowsItsPanelsSignature)
{
    using TSpikes = const std::vector<double>&;
    // n spikes give n - 1 intervals, and none or one give an empty list, so a signature must check
    // the number of spikes before it reads front or back.
    const auto intervals = [](TSpikes t) {
        std::vector<double> isi;
        for (size_t i = 1; i < t.size(); ++i)
            isi.push_back(t[i] - t[i - 1]);
        return isi;
    };
    // A new group begins only where the interval exceeds gap. Spikes at 10, 12, 14, 40 and 42 with
    // a gap of 10 have intervals 2, 2, 26 and 2, hence two groups; an interval of exactly 10 would
    // not split.
    const auto bursts = [](TSpikes t, double gap) { // groups of spikes closer than gap
        long n = t.empty() ? 0 : 1;
        for (size_t i = 1; i < t.size(); ++i)
            n += t[i] - t[i - 1] > gap ? 1 : 0;
        return n;
    };
    const struct {
        const char* key;
        std::function<bool(TSpikes)> signature;
        const char* what;
    } cases[] = {
        {"A", [&](TSpikes t) { return t.size() >= 4 && t[0] > 10; }, "keeps firing once the step is on"},
        {"B", [](TSpikes t) { return t.size() == 1 && t[0] > 20; }, "exactly one spike, after the step"},
        {"C", [&](TSpikes t) { return t[0] > 22 && bursts(t, 10) >= 3 && t.size() >= 3 * 3; }, "repeated bursts"},
        {"D", [&](TSpikes t) { return t.size() >= 3 && bursts(t, 15) == 1 && t.back() < 100; },
         "one burst, then quiet"},
        {"E", [&](TSpikes t) { return t.size() >= 5 && intervals(t)[0] < 5 && intervals(t).back() > 20; },
         "a burst, then single spikes"},
        {"F",
         [&](TSpikes t) {
             // is_sorted accepts equal neighbours, so an interval may repeat but must not shrink.
             auto i = intervals(t);
             return t.size() >= 4 && std::is_sorted(i.begin(), i.end());
         },
         "intervals that only grow"},
        {"G",
         [&](TSpikes t) {
             auto i = intervals(t);
             // The first interval being more than twice the last means that the firing rate more
             // than doubles along the ramp.
             return t[0] > 60 && t.size() >= 5 && i.front() > 2 * i.back();
         },
         "late first spike, the rate rising with the ramp"},
        {"H", [&](TSpikes t) { return t[0] > 30 && t.size() >= 5; }, "spiking on the ramp"},
        {"I", [](TSpikes t) { return t.size() == 1 && t[0] > 13 + 5; }, "one spike, well after the pulse ended"},
        {"J", [](TSpikes t) { return t.size() == 1 && t[0] > 20 && t[0] < 40; }, "one spike, then oscillations only"},
        {"K", [](TSpikes t) { return t.size() == 1 && t[0] > 320; }, "none after the first pair, one after the second"},
        {"L", [](TSpikes t) { return t.size() == 1 && t[0] > 100.0 / 11 + 5 && t[0] < 70; },
         "one spike after the close pair, none after the far one"},
        {"M", [](TSpikes t) { return t.size() == 1 && t[0] > 25; }, "one spike after the inhibition"},
        {"N", [&](TSpikes t) { return t.size() >= 3 && t[0] > 25 && bursts(t, 15) == 1; },
         "a burst after the inhibition"},
        {"O", [](TSpikes t) { return t.size() == 1 && t[0] > 80; },
         "no spike for the lone pulse, one after inhibition"},
        {"P",
         [&](TSpikes t) { return t.size() >= 3 && t[0] > 37.5 && t.back() < 216 + 5 && Count(t, 216 + 5, 300) == 0; },
         "spiking starts with the first pulse and stops with the second"},
        {"Q", [](TSpikes t) { return t.size() == 1 && t[0] > 9 && t[0] < 12; }, "one spike, during the pulse"},
        {"R", [](TSpikes t) { return t.size() == 1 && t[0] > 300 && t[0] < 320; },
         "none on the slow ramp, one on the fast"},
        {"S", [](TSpikes t) { return t.size() >= 2 && Count(t, 50, 250.5) == long(t.size()); },
         "spikes only while the current is lowered"},
        {"T", [&](TSpikes t) { return Count(t, 50, 260) == long(t.size()) && bursts(t, 20) >= 2 && t.size() >= 6; },
         "bursts only while the current is lowered"},
    };
    // A pattern added to the table without a signature here fails at this line.
    ASSERT_EQ(std::size(cases), Patterns().size());
    for (const auto& c : cases) {
        const TPattern& p = Pattern(c.key);
        const std::vector<double> t = SpikeTimes(p);
        std::string times;
        for (const double x : t)
            times += std::to_string(x) + " ";
        // The test for emptiness must come first, since many signatures read t[0] without checking
        // the size.
        EXPECT_TRUE(!t.empty() && c.signature(t))
            << c.key << " " << p.Name << ": " << c.what << "; spikes at " << times;
    }
}

TEST(Patterns, FoundByNameOrLetterInAnyCase)
{
    EXPECT_EQ(FindPattern("b"), FindPattern("phasic-spiking"));
    EXPECT_EQ(FindPattern("Phasic-Spiking"), FindPattern("B"));
    EXPECT_EQ(FindPattern("B")->Letter, 'B');
    // A lookup needs the whole name with its hyphen or exactly one known letter; a part of a name,
    // a doubled letter and the letter after the last all find nothing.
    for (const char* bad : {"", "U", "phasic spiking", "BB", "tonic"})
        EXPECT_EQ(FindPattern(bad), nullptr) << bad;
    std::string letters;
    for (const TPattern& p : Patterns())
        letters += p.Letter;
    // Fixes the order of the table as well as its letters, with no gap or duplicate.
    EXPECT_EQ(letters, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(PatternTitle(Pattern("F")), "(F) spike frequency adaptation");
}

// Strict edges as the figure's stimuli have them.
TEST(Patterns, StimulusEdges)
{
    // Times sit on an edge or close beside it. Q is 0 at both 9 and 11, so its pulse excludes its
    // ends, while S already has 75 at 50 and still has it at 250. L's first pulse begins at 100 /
    // 11, about 9.09, hence the pair 9.05 and 9.25.
    const struct {
        const char* key;
        double t, I;
    } cases[] = {
        {"A", 10, 0},       {"A", 10.25, 14}, {"F", 8.5, 0},    {"F", 8.75, 30},   {"G", 30, 0},    {"G", 130, 7.5},
        {"H", 0, -0.5},     {"H", 130, 1},    {"I", 10, 0},     {"I", 12.8, 7.04}, {"I", 13, 0},    {"K", 44, 0},
        {"K", 43.75, 0.65}, {"L", 9.05, 0},   {"L", 9.25, 9},   {"L", 71, 9},      {"O", 72, -6},   {"O", 75, 0},
        {"P", 37.5, 0.24},  {"P", 40, 1.24},  {"P", 216, 0.24}, {"Q", 9, 0},       {"Q", 9.1, 20},  {"Q", 11, 0},
        {"R", 100, 4},      {"R", 200, 0},    {"R", 306.25, 2}, {"R", 312.5, 0},   {"S", 49.5, 80}, {"S", 50, 75},
        {"S", 250, 75},     {"T", 250.5, 80},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PatternCurrent(Pattern(c.key), c.t), c.I) << c.key << " at " << c.t;
}

// v from the old u, then u from the new v; t = i * tau through the duration.
TEST(Patterns, StepsByTheRules)
{
    const TPattern& b = Pattern("B");
    const std::vector<TPatternStep> steps = RunPattern(b);
    // 200 / 0.25 is 800 steps, plus one because both t = 0 and t = 200 are included.
    ASSERT_EQ(steps.size(), 801u);
    EXPECT_EQ(steps.back().T, 200);
    // The first entry is the state after a step, not the start: the bracket is -0.16, so v goes
    // from -64 to -64.04.
    const double v1 = -64 + 0.25 * (0.04 * -64 * -64 + 5 * -64 + 140 - (0.25 * -64) + 0);
    EXPECT_DOUBLE_EQ(steps[0].V, v1);
    // This tells the order of the updates apart: the old v = -64 gives 0.25 * -64 + 16 = 0 and
    // would leave u at -16, while the new v moves it to -16.00005.
    EXPECT_DOUBLE_EQ(steps[0].U, -16 + 0.25 * 0.02 * (0.25 * v1 + 16));

    // G's 4.1 v + 108 holds its start: with 5 v + 140 it would fall 5.5 mV.
    EXPECT_DOUBLE_EQ(RunPattern(Pattern("G")).front().V, -60);
    // R starts at u = -16 and its u moves with v + 65 alone.
    const TPattern& r = Pattern("R");
    EXPECT_EQ(PatternStartU(r, r.Params), -16);
    const TPatternStep r0 = RunPattern(r).front();
    EXPECT_DOUBLE_EQ(r0.U, -16 + 0.5 * 0.02 * 1 * (r0.V + 65));

    // A spike's step shows the peak; the next starts from c with u + d.
    const auto spike = std::find_if(steps.begin(), steps.end(), [](const TPatternStep& s) { return s.Spike; });
    ASSERT_NE(spike, steps.end());
    EXPECT_EQ(spike->V, 30);
    const TPatternStep& next = *(spike + 1);
    // The recorded U of a spike already contains d, so it is subtracted as it stands, whereas the
    // recorded V is the peak and c = -65 takes its place. The last 0.5 is the current.
    EXPECT_DOUBLE_EQ(next.V, -65 + 0.25 * (0.04 * 65 * 65 - 5 * 65 + 140 - spike->U + 0.5));
}

TEST(Patterns, OverridesChangeTheRunAndItsStart)
{
    const TPattern& a = Pattern("A");
    TPatternParams p = a.Params;
    p.b = 0.25;
    // The start follows the overridden b: -17.5 here, against -14 with the table's 0.2.
    EXPECT_EQ(PatternStartU(a, p), 0.25 * -70);
    p = a.Params;
    p.d = 2;
    const auto lessAdaptation = RunPattern(a, p, a.Tau);
    EXPECT_GT(
        std::count_if(lessAdaptation.begin(), lessAdaptation.end(), [](const TPatternStep& s) { return s.Spike; }),
        long(SpikeTimes(a).size()));
    // The duration stays at 100 when the step changes: 100 / 0.1 + 1 entries.
    EXPECT_EQ(RunPattern(a, a.Params, 0.1).size(), 1001u);
    // A step far too large: the run stops at the first state not finite.
    p = a.Params;
    // With a and tau both 1, each step replaces u by b * v, ten times the potential, and the run
    // diverges.
    p.a = 1;
    p.b = 10;
    const auto wild = RunPattern(a, p, 1);
    ASSERT_FALSE(wild.empty());
    EXPECT_FALSE(FiniteStep(wild.back()));
    // The state that is not finite is kept as the last entry, and every one before it must be
    // finite. The ASSERT above makes end() - 1 valid.
    EXPECT_TRUE(std::all_of(wild.begin(), wild.end() - 1, FiniteStep));
}

TEST(PhasePlane, EquilibriaWhereTheNullclinesCross)
{
    // Compares V alone, in ascending order; a missing or an extra crossing fails by the size.
    const auto near = [](const std::vector<TPhasePoint>& got, std::vector<double> v) {
        if (got.size() != v.size())
            return false;
        for (size_t i = 0; i < v.size(); ++i)
            if (std::abs(got[i].V - v[i]) > 1e-6)
                return false;
        return true;
    };
    const TCellType& rs = *FindCellType("RS");
    // k (v - vr)(v - vt) = b (v - vr): v = vr, or v = vt + b / k.
    EXPECT_TRUE(near(Equilibria(CellPhasePlane(rs, rs.Params, false), 0, -150, 60), {-60, -40 - 2 / 0.7}));
    // 0.04 v^2 + 5 v + 140 = 0.2 v: v = -70 and -50.
    const TPattern& a = Pattern("A");
    const TPhasePlane pa = PatternPhasePlane(a, a.Params);
    EXPECT_TRUE(near(Equilibria(pa, 0, -150, 60), {-70, -50}));
    EXPECT_NEAR(Equilibria(pa, 0, -150, 60)[0].U, -14, 1e-6);
    // With 14 added the equation becomes v^2 + 120 v + 3850 = 0, whose discriminant is 14400 -
    // 15400 = -1000, so the nullclines no longer meet.
    EXPECT_TRUE(Equilibria(pa, 14, -150, 60).empty()) << "tonic spiking has no rest at its step";
    // TC's switched b jumps at -65 mV: no crossing there, though at -150 pA
    // the gap between the nullclines changes its sign across the jump.
    const TCellType& tc = *FindCellType("TC");
    const TPhasePlane ptc = CellPhasePlane(tc, tc.Params, false);
    EXPECT_EQ(ptc.UNullclineJump, -65);
    for (const double I : {1.0, -150.0})
        for (const TPhasePoint& e : Equilibria(ptc, I, -150, 60)) {
            // Every point returned must lie on both curves. A root invented at the jump, where the
            // two curves do not touch, would fail at least one of these checks.
            EXPECT_NEAR(e.U, ptc.VNullcline(e.V, I), 1e-6) << I << " pA, v = " << e.V;
            EXPECT_NEAR(e.U, ptc.UNullcline(e.V), 1e-6) << I << " pA, v = " << e.V;
        }
    // R's u-nullcline is the line v = -65.
    const TPattern& r = Pattern("R");
    const auto er = Equilibria(PatternPhasePlane(r, r.Params), 0, -150, 60);
    ASSERT_EQ(er.size(), 1u);
    EXPECT_EQ(er[0].V, -65);
    // With v fixed by the line, u comes from the v-nullcline: 169 - 325 + 140 = -16, the same
    // value R starts from.
    EXPECT_DOUBLE_EQ(er[0].U, 0.04 * 65 * 65 - 5 * 65 + 140);
}

} // namespace
