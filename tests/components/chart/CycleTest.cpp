/*
 * Steps the neuron model one cycle at a time and checks both the numbers it produces and the pen
 * strokes each cycle causes. The model passes its record to the chart's DrawCycle, and the
 * recording chart runs the trace drawing on itself, so the strokes become a list of operations
 * instead of pixels. Within a test the model and the list carry on from cycle to cycle. DataCnt is
 * the time within a sweep: a cycle draws up to the value it started with, then advances it, until
 * the last cycle returns it to 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "components/CycleDrawing.h"
#include "sim/Neuron.h"

using zandor::TCycleRecord;
using zandor::TNeuronModel;
using zandor::TSimChart;

namespace {

// Holds the colour or the line width in value, and leaves fields an operation doesn't use at zero,
// so that whole operations compare exactly.
struct TOp {
    enum Kind { Color, Width, Move, Draw, Clear, Show } kind;
    double x = 0, y = 0;
    unsigned value = 0;
    bool operator==(const TOp&) const = default;
};

// Draws each cycle as the strip chart does, recording the pen's moves.
class TRecordingChart : public TSimChart, public TPenChart {
public:
    std::vector<TOp> ops;
    void DrawCycle(const TCycleRecord& r, float tau) override { DrawCycleTraces(*this, r, tau); }
    void SetDataColor(TColor c) override { ops.push_back({TOp::Color, 0, 0, c}); }
    void SetLineWidth(int w) override { ops.push_back({TOp::Width, 0, 0, unsigned(w)}); }
    void MoveTo(double x, double y) override { ops.push_back({TOp::Move, x, y}); }
    void DrawTo(double x, double y) override { ops.push_back({TOp::Draw, x, y}); }
    void ClearGraf() override { ops.push_back({TOp::Clear}); }
    void ShowGraf() override { ops.push_back({TOp::Show}); }
};

class Cycle : public ::testing::Test {
protected:
    TNeuronModel model;
    TRecordingChart chart;
    void SetUp() override { model.Init(); }

    // Runs cycles until DataCnt wraps; returns the DataCnt of each reset.
    // Bounded, so a sweep that never wraps fails instead of hanging.
    std::vector<double> ResetsOfOneSweep(float current)
    {
        std::vector<double> resets;
        for (int cycle = 0; cycle < 2000; ++cycle) {
            const TCycleRecord r = model.Cycle(current, 1, 1000, chart);
            // The record keeps the count the cycle drew at, while the model's own has already
            // moved on. Storing comes before the wrap check, so a reset in the last cycle is
            // counted too.
            if (r.Reset)
                resets.push_back(r.DataCnt);
            if (model.DataCnt == 0)
                return resets;
        }
        ADD_FAILURE() << "DataCnt did not wrap within 2000 cycles";
        return resets;
    }
};

TEST_F(Cycle, DrawsBothSegmentsInOrder)
{
    model.DataCnt = 500;
    const float lastV = model.LastV;
    model.Cycle(70, 1, 1000, chart);
    const std::vector<TOp> expected = {
        {TOp::Color, 0, 0, clRed}, {TOp::Width, 0, 0, 2},         {TOp::Move, 499, 30},
        {TOp::Draw, 500, 30},      {TOp::Color, 0, 0, clBlue},    {TOp::Width, 0, 0, 1},
        {TOp::Move, 499, lastV},   {TOp::Draw, 500, model.NextV}, {TOp::Show},
    };
    EXPECT_EQ(chart.ops, expected);
    EXPECT_EQ(model.DataCnt, 501);
    EXPECT_EQ(model.LastV, model.NextV);
    EXPECT_EQ(model.LastU, model.NextU);
}

TEST_F(Cycle, CurrentFlowsOnlyStrictlyInsideTheWindow)
{
    struct {
        double dataCnt;
        int lo, hi;
        float expected;
    } cases[] = {
        {0, 1, 1000, 1.0f},    {1, 1, 1000, 1.0f},    {2, 1, 1000, 70.0f},
        {999, 1, 1000, 70.0f}, {1000, 1, 1000, 1.0f}, {1001, 1, 1000, 1.0f},
        {500, 499, 500, 1.0f}, {500, 500, 500, 1.0f}, {500, 499, 501, 70.0f},
    };
    for (const auto& c : cases) {
        // Set anew for each case, since the previous Cycle advanced it. Both bounds are excluded:
        // 499..501 lets the current flow at 500, while 499..500 has no whole count inside.
        model.DataCnt = c.dataCnt;
        EXPECT_EQ(model.Cycle(70, c.lo, c.hi, chart).I, c.expected) << c.dataCnt << " in " << c.lo << ".." << c.hi;
        EXPECT_EQ(model._I, c.expected);
    }
}

TEST_F(Cycle, TraceLevels)
{
    EXPECT_EQ(TNeuronModel::TraceLevel(1.0f), float(-70.0 + 100.0 / 70.0));
    EXPECT_EQ(TNeuronModel::TraceLevel(10.0f), float(-70.0 + 1000.0 / 70.0));
    EXPECT_EQ(TNeuronModel::TraceLevel(70.0f), 30.0f);
    // 1e-6 * 100 / 70 adds about 1.4e-6, less than half the step between floats near -70 (about
    // 7.6e-6), so the result rounds to exactly -70.
    EXPECT_EQ(TNeuronModel::TraceLevel(1e-6f), -70.0f);
}

TEST_F(Cycle, SweepRuns1002CyclesAndClearsInTheLast)
{
    std::vector<double> starts;
    do {
        starts.push_back(model.Cycle(10, 1, 1000, chart).DataCnt);
    } while (model.DataCnt != 0 && starts.size() < 2000);
    ASSERT_EQ(starts.size(), 1002u);
    EXPECT_EQ(starts.front(), 0);
    EXPECT_EQ(starts.back(), 1001);
    // The first cycle draws from -1 to 0; the clear follows the last draws, before the repaint.
    EXPECT_EQ(chart.ops[2], (TOp{TOp::Move, -1, TNeuronModel::TraceLevel(1.0f)}));
    const auto n = chart.ops.size();
    EXPECT_EQ(chart.ops[n - 3], (TOp{TOp::Draw, 1001, model.LastV}));
    EXPECT_EQ(chart.ops[n - 2], (TOp{TOp::Clear}));
    EXPECT_EQ(chart.ops[n - 1], (TOp{TOp::Show}));
    EXPECT_EQ(std::count(chart.ops.begin(), chart.ops.end(), TOp{TOp::Clear}), 1);
}

TEST_F(Cycle, ResetTimesOfTheFirstTwoSweepsAt70pA)
{
    EXPECT_EQ(ResetsOfOneSweep(70), (std::vector<double>{103, 245, 390, 533, 674, 819, 960}));
    // The times differ from the first sweep's because the wrap returns DataCnt to 0 while other
    // model state carries on.
    EXPECT_EQ(ResetsOfOneSweep(70), (std::vector<double>{109, 255, 397, 541, 683, 829, 974}));
}

TEST_F(Cycle, SpikeSegmentRunsFromBelowPeakToReset)
{
    model.Cycle(70, 1, 1000, chart);
    // Stops with the cycle at 103, the first reset at 70 pA, still to run, so the list cleared
    // below receives that cycle's strokes alone.
    for (int cycle = 0; cycle < 2000 && model.DataCnt != 103; ++cycle)
        model.Cycle(70, 1, 1000, chart);
    ASSERT_EQ(model.DataCnt, 103);
    chart.ops.clear();
    const float before = model.LastV;
    model.Cycle(70, 1, 1000, chart);
    EXPECT_NEAR(before, 28, 2);
    EXPECT_EQ(chart.ops[6], (TOp{TOp::Move, 102, before}));
    EXPECT_EQ(chart.ops[7], (TOp{TOp::Draw, 103, -50}));
}

TEST_F(Cycle, NoResetAt10pAAndPotentialCreepsToRest)
{
    // The exact rest is -59.12; single rounding stalls the creep a little below it.
    for (int sweep = 0; sweep < 3; ++sweep) {
        EXPECT_TRUE(ResetsOfOneSweep(10).empty());
        EXPECT_GT(model.LastV, -59.4);
        EXPECT_LT(model.LastV, -59.12);
    }
}

} // namespace
