// The spikes do not depend on how the work is split; the seed decides them.
#include <gtest/gtest.h>

#include "tests/common/Rows.h"
#include "tests/net/NetFixture.h"

namespace {

constexpr std::uint64_t Plenty = ~0ull;

TEST(NetSplit, AnyJobsGiveTheSameSpikes)
{
    struct TRow {
        const char* name;
        std::uint32_t n, k, maxDelay;
    };
    const std::vector<TRow> rows = {
        {"izh2003 at 1000", 1000, 0, 1},
        {"random, delays to 20, a size not a multiple of 16", 2003, 60, 20},
    };
    ForEachRow(rows, [](const TRow& r) {
        net::TNetwork network;
        ASSERT_FALSE(r.k ? net::BuildRandom(r.n, r.k, r.maxDelay, 3, network, Plenty)
                         : net::BuildIzh2003(r.n, 3, network, Plenty));
        const std::vector<TSpike> one = Spikes(network, 300, 1, 3);
        ASSERT_GT(one.size(), 500u);
        for (unsigned jobs : {2u, 3u, 7u})
            EXPECT_EQ(Spikes(network, 300, jobs, 3), one) << jobs << " jobs";
    });
}

TEST(NetSplit, TheSeedFixesTheNetworkAndTheNoise)
{
    net::TNetwork a, again, other;
    ASSERT_FALSE(net::BuildRandom(500, 50, 4, 11, a, Plenty));
    ASSERT_FALSE(net::BuildRandom(500, 50, 4, 11, again, Plenty));
    ASSERT_FALSE(net::BuildRandom(500, 50, 4, 12, other, Plenty));
    EXPECT_EQ(a.Synapses.Target, again.Synapses.Target);
    EXPECT_EQ(a.Synapses.Weight, again.Synapses.Weight);
    EXPECT_NE(a.Synapses.Target, other.Synapses.Target);
    EXPECT_NE(a.Cells.C, other.Cells.C);
    const std::vector<TSpike> spikes = Spikes(a, 200, 1, 11);
    EXPECT_EQ(Spikes(again, 200, 2, 11), spikes);
    EXPECT_NE(Spikes(a, 200, 1, 12), spikes); // the same network, other noise
}

} // namespace

namespace {

// The random network built on several threads is the one built on one,
// whole or in parts.
TEST(NetSplit, BuildingOnThreadsGivesTheSameNetwork)
{
    const struct {
        std::uint32_t n, k, maxDelay;
        net::TPart part;
    } rows[] = {{6000, 20, 4, net::TPart::Whole()}, {6000, 30, 1, net::TPart::Whole()}, {9000, 10, 7, {1000, 5000}}};
    for (const auto& r : rows) {
        net::TNetwork one;
        ASSERT_FALSE(net::BuildRandom(r.n, r.k, r.maxDelay, 9, one, Plenty, r.part));
        for (unsigned jobs : {2u, 3u, 5u}) {
            SCOPED_TRACE(testing::Message() << r.n << " x " << r.k << ", jobs " << jobs);
            net::TNetwork many;
            ASSERT_FALSE(net::BuildRandom(r.n, r.k, r.maxDelay, 9, many, Plenty, r.part, jobs));
            EXPECT_EQ(many.Synapses.GroupStart, one.Synapses.GroupStart);
            EXPECT_EQ(many.Synapses.Target, one.Synapses.Target);
            EXPECT_EQ(many.Synapses.Weight, one.Synapses.Weight);
        }
    }
}

} // namespace
