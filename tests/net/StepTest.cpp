// Spike times worked out by hand, and the order of the step's parts.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/net/NetFixture.h"

namespace {

constexpr std::uint64_t Plenty = ~0ull;

// A weight of 1000 drives a resting cell past 30 within the step it arrives
// in, so a spike at step t through delay d makes the target fire at t + d.
TEST(NetStep, ChainAndInhibitionExactToTheStep)
{
    net::TCells cells = RestingCells(6);
    cells.V0[0] = 30; // fires at step 0, then rests
    const net::TEdges edges = Edges({
        {0, 1, 1000, 3},  // 1 fires at 3
        {1, 2, 1000, 1},  // 2 fires at 4
        {2, 3, 1000, 2},  // arrives at step 5 ...
        {1, 3, -1000, 3}, // ... with this: the sum is 0, 3 stays silent
        {2, 4, 1000, 2},  // 4, without the inhibition, fires at 6
        {2, 5, 500, 1},   // two halves of one drive, summed: 5 fires at 5
        {2, 5, 500, 1},
    });
    net::TNetwork network;
    ASSERT_FALSE(net::BuildFromTables(cells, edges, network, Plenty));
    const std::vector<TSpike> want = {{0, 0}, {3, 1}, {4, 2}, {5, 5}, {6, 4}};
    EXPECT_EQ(Spikes(network, 40), want);
    EXPECT_EQ(Spikes(network, 40, 3), want);
}

// One cell under a constant 10: the two half-steps of v, then u from the new
// v, fire at 4, 31, 79, 141 and 195. A single 1 ms step would give 5, 36, 87,
// 135, 184, and u from the old v 4, 29, 75, 121, 167.
TEST(NetStep, TwoHalfStepsThenUFromTheNewV)
{
    net::TCells cells = RestingCells(1);
    cells.Current[0] = 10;
    net::TNetwork network;
    ASSERT_FALSE(net::BuildFromTables(cells, {}, network, Plenty));
    const std::vector<TSpike> want = {{4, 0}, {31, 0}, {79, 0}, {141, 0}, {195, 0}};
    EXPECT_EQ(Spikes(network, 200), want);
}

// The recorded v is the state at the step's start, before the reset.
TEST(NetStep, RecordsVBeforeTheReset)
{
    net::TCells cells = RestingCells(1);
    cells.V0[0] = 31.5;
    net::TNetwork network;
    ASSERT_FALSE(net::BuildFromTables(cells, {}, network, Plenty));
    TKeepSink sink;
    net::TRunSettings s;
    s.Steps = 2;
    s.Record = {0};
    net::Simulate(network, s, sink);
    ASSERT_EQ(sink.V.size(), 2u);
    EXPECT_EQ(sink.V[0], 31.5);
    const double v = -65 + 0.5 * (0.04 * (65.0 * 65) - 325 + 140 - (-13 + 8));
    EXPECT_EQ(sink.V[1], v + 0.5 * (0.04 * (v * v) + 5 * v + 140 - (-13 + 8)));
}

// A state that stops being finite ends the run at the first step that
// starts from it, which the sink never sees: Simulate names the lowest such
// neuron of that step, not a lower one that goes later, on any threads.
TEST(NetStep, AStateThatIsNotFiniteStopsTheRun)
{
    net::TCells cells = RestingCells(40);
    std::fill(cells.Current.begin(), cells.Current.end(), 5.0);
    cells.Current[5] = 1e5;  // not finite at 11 ms
    cells.Current[30] = 1e6; // at 8 ms, as is 37
    cells.Current[37] = 1e6;
    net::TNetwork network;
    ASSERT_FALSE(net::BuildFromTables(cells, {}, network, Plenty));
    for (unsigned jobs : {1u, 3u}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        TKeepSink sink;
        net::TRunSettings s;
        s.Steps = 100;
        s.Jobs = jobs;
        s.Record = {0};
        try {
            net::Simulate(network, s, sink);
            ADD_FAILURE() << "no TNotFinite";
        } catch (const net::TNotFinite& e) {
            EXPECT_EQ(e.Neuron, 30u);
            EXPECT_EQ(e.Step, 8u);
            EXPECT_STREQ(e.what(), "neuron 30's state is not finite at 8 ms");
        }
        EXPECT_EQ(sink.V.size(), 8u) << "steps 0 to 7 handed on";
        ASSERT_FALSE(sink.Spikes.empty());
        EXPECT_LT(sink.Spikes.back().first, 8u);
    }
}

} // namespace
