// The networks' structure, the refused tables, and the noise.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "net/Rng.h"
#include "net/Spnet.h"
#include "tests/common/Rows.h"
#include "tests/net/NetFixture.h"

namespace {

// Builds small networks with the net builders and checks what comes out: sources, delays, weights
// and cell parameters, the error code and row for bad input, the response to a stop flag, and
// parts against the whole. Incoming turns the stored synapses back into one list per receiving
// neuron, and the structural tests compare those lists. The noise test stands apart and recomputes
// the normals from the generator's words. Plenty, the largest 64-bit number, is passed as the
// available memory where the limit is not what is being tested.
constexpr std::uint64_t Plenty = ~0ull;

struct TIncoming {
    std::uint32_t Pre, Delay;
    float Weight;
};

// Every synapse as (post) -> list of (pre, delay, weight), checking on the
// way that each group's targets ascend.
std::vector<std::vector<TIncoming>> Incoming(const net::TNetwork& n)
{
    // Synapses are stored by sender and delay: group g spans GroupStart[g] up to GroupStart[g +
    // 1], and GroupStart has one entry more than there are groups.
    const net::TSynapses& s = n.Synapses;
    std::vector<std::vector<TIncoming>> in(n.Cells.Size());
    for (std::size_t g = 0; g + 1 < s.GroupStart.size(); ++g)
        for (std::uint64_t k = s.GroupStart[g]; k < s.GroupStart[g + 1]; ++k) {
            // Equal neighbours pass, since two edges may join the same pair with the same delay.
            if (k > s.GroupStart[g]) {
                EXPECT_LE(s.Target[k - 1], s.Target[k]);
            }
            // Undoes the group number, pre * MaxDelay + delay - 1. With MaxDelay 7, group 16 is
            // pre 16 / 7 = 2 and delay 16 % 7 + 1 = 3. Target counts from the part's first neuron,
            // while pre stays a number in the whole network.
            in[s.Target[k]].push_back({std::uint32_t(g / s.MaxDelay), std::uint32_t(g % s.MaxDelay + 1), s.Weight[k]});
        }
    return in;
}

TEST(NetBuild, RandomHasDistinctOtherSourcesDelaysAndScaledWeights)
{
    const std::uint32_t n = 300, k = 40, maxDelay = 7;
    net::TNetwork network;
    // A returned error tests as true, so ASSERT_FALSE here means that the build succeeded.
    ASSERT_FALSE(net::BuildRandom(n, k, maxDelay, 5, network, Plenty));
    EXPECT_EQ(network.Synapses.Size(), std::uint64_t(n) * k);
    std::set<std::uint32_t> delays;
    const auto incoming = Incoming(network);
    for (std::uint32_t post = 0; post < n; ++post) {
        std::set<std::uint32_t> sources;
        for (const TIncoming& x : incoming[post]) {
            EXPECT_NE(x.Pre, post);
            sources.insert(x.Pre);
            delays.insert(x.Delay);
            // The first 240 of the 300 neurons excite. With k = 40 their weights lie in [0, 12.5)
            // and the inhibitory ones in (-25, 0].
            const bool excitatory = x.Pre < n * 4 / 5;
            EXPECT_TRUE(excitatory ? x.Weight >= 0 && x.Weight < 0.5f * 1000 / k
                                   : x.Weight <= 0 && x.Weight > -1000.f / k);
        }
        // A repeated source would shrink the set below k. Together with the total of n * k above,
        // this leaves each neuron exactly 40 synapses.
        EXPECT_EQ(sources.size(), k) << "post " << post;
    }
    // Set equality checks both ways: no delay outside 1 to 7 occurs, and none of the seven is
    // missing.
    EXPECT_EQ(delays, (std::set<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    // In-degree n - 1: every other neuron, once.
    ASSERT_FALSE(net::BuildRandom(50, 49, 1, 5, network, Plenty));
    for (const auto& list : Incoming(network))
        EXPECT_EQ(list.size(), 49u);
}

TEST(NetBuild, Izh2003FollowsTheRecipe)
{
    net::TNetwork network;
    ASSERT_FALSE(net::BuildIzh2003(1000, 1, network, Plenty));
    const net::TCells& c = network.Cells;
    for (std::size_t i = 0; i < 1000; ++i) {
        const bool excitatory = i < 800;
        // Compared exactly, so the builder's arithmetic has to give the same double as B * -65.
        EXPECT_EQ(c.U0[i], c.B[i] * -65);
        EXPECT_EQ(c.Sigma[i], excitatory ? 5 : 2);
        if (excitatory)
            EXPECT_TRUE(c.C[i] >= -65 && c.C[i] < -50 && c.D[i] > 2 && c.D[i] <= 8 && c.B[i] == 0.2) << i;
        else
            EXPECT_TRUE(c.A[i] >= 0.02 && c.A[i] < 0.1 && c.B[i] > 0.2 && c.B[i] <= 0.25 && c.C[i] == -65) << i;
    }
    // 1000 * 1000: each neuron receives from all neurons, itself included.
    EXPECT_EQ(network.Synapses.Size(), 1000000u);
    // At 2000 neurons the weights halve: the mean drive stays.
    net::TNetwork twice;
    ASSERT_FALSE(net::BuildIzh2003(2000, 1, twice, Plenty));
    double sum1 = 0, sum2 = 0;
    for (float w : network.Synapses.Weight)
        sum1 += w;
    for (float w : twice.Synapses.Weight)
        sum2 += w;
    // Compares the summed weight per receiving neuron, 2000 halved inputs against 1000 full ones.
    // The weights are drawn at random, hence the 2 % tolerance.
    EXPECT_NEAR(sum2 / 2000, sum1 / 1000, 0.02 * std::fabs(sum1 / 1000));
}

TEST(NetBuild, RefusesBadTablesWithTheRow)
{
    struct TRow {
        const char* name;
        std::vector<TEdge> edges;
        double cellA;
        std::uint64_t available;
        net::TNetErrorCode code;
        // Counts from 0, in the edge table or, for a bad cell parameter, in the cell table; it is
        // 0 where no row is to blame.
        std::uint64_t row;
    };
    const double nan = std::nan("");
    const std::vector<TRow> rows = {
        {"pre past the last neuron", {{0, 1, 1, 1}, {3, 1, 1, 1}}, 0.02, Plenty, net::nePre, 1},
        {"post past the last neuron", {{0, 1, 1, 1}, {1, 3, 1, 1}}, 0.02, Plenty, net::nePost, 1},
        {"the last neuron as pre and as post", {{2, 0, 1, 1}, {1, 2, 1, 1}}, 0.02, Plenty, net::neOk, 0},
        {"negative post", {{0, -1, 1, 1}}, 0.02, Plenty, net::nePost, 0},
        {"zero delay", {{0, 1, 1, 1}, {1, 2, 1, 0}}, 0.02, Plenty, net::neDelay, 1},
        {"delay past the limit", {{0, 1, 1, 10001}}, 0.02, Plenty, net::neDelay, 0},
        {"NaN weight", {{0, 1, nan, 1}}, 0.02, Plenty, net::neWeight, 0},
        {"weight past a single", {{0, 1, 1e300, 1}}, 0.02, Plenty, net::neWeight, 0},
        {"NaN a", {}, nan, Plenty, net::neCellNotFinite, 2},
        {"more than memory holds", {{0, 1, 1, 1}}, 0.02, 10, net::neTooBig, 0},
    };
    ForEachRow(rows, [](const TRow& r) {
        net::TCells cells = RestingCells(3);
        // Only the last of the three cells takes the row's value, so the NaN case has to report
        // row 2 and not just the first cell.
        cells.A[2] = r.cellA;
        net::TNetwork network;
        const net::TNetError e = net::BuildFromTables(cells, Edges(r.edges), network, r.available);
        EXPECT_EQ(e.Code, r.code);
        EXPECT_EQ(e.Row, r.row);
        if (r.code == net::neTooBig) {
            // Exactly the bytes it names are enough.
            EXPECT_GT(e.Bytes, r.available);
            EXPECT_EQ(e.Available, r.available);
            net::TNetwork enough;
            EXPECT_FALSE(net::BuildFromTables(cells, Edges(r.edges), enough, e.Bytes));
            // One byte less must be refused, which shows that the named figure is the exact limit
            // and not a rounded-up estimate.
            EXPECT_EQ(net::BuildFromTables(cells, Edges(r.edges), enough, e.Bytes - 1).Code, net::neTooBig);
        }
    });
    net::TNetwork network;
    // Ten neurons offer each one only nine others, so an in-degree of 10 cannot be met without
    // repeats or self-connections.
    EXPECT_EQ(net::BuildRandom(10, 10, 1, 1, network, Plenty).Code, net::neInDegree);
    // Counted before anything is allocated: 10^12 synapses.
    const net::TNetError big = net::BuildRandom(10'000'000, 100'000, 1, 1, network, net::AvailableBytes());
    EXPECT_EQ(big.Code, net::neTooBig);
    // 10^12 synapses at 8 bytes each, for target and weight, already come to this; the groups and
    // cells come on top.
    EXPECT_GT(big.Bytes, 8'000'000'000'000ull);
    EXPECT_EQ(network.Synapses.Size(), 0u);
}

// The last neuron receives and sends: a spike of 0 reaches it, and its own
// reaches 1; cut before it, each part keeps the edges into its own neurons.
TEST(NetBuild, TheLastNeuronReceivesAndSends)
{
    net::TCells cells = RestingCells(3);
    // Neuron 0 starts at 30 and so spikes at step 0. The weight of 1000 makes each target fire on
    // arrival: neuron 2 at 0 + 1 = 1, neuron 1 at 1 + 2 = 3.
    cells.V0[0] = 30;
    const net::TEdges edges = Edges({{0, 2, 1000, 1}, {2, 1, 1000, 2}});
    net::TNetwork network;
    ASSERT_FALSE(net::BuildFromTables(cells, edges, network, Plenty));
    EXPECT_EQ(Spikes(network, 10), (std::vector<TSpike>{{0, 0}, {1, 2}, {3, 1}}));
    net::TNetwork first, last;
    // A part is its first neuron and a count: {0, 2} holds neurons 0 and 1, {2, 1} holds neuron 2.
    // An edge goes to the part of its receiver, so the first keeps 2 to 1 and the last keeps 0 to
    // 2.
    ASSERT_FALSE(net::BuildFromTables(cells, edges, first, Plenty, {0, 2}));
    ASSERT_FALSE(net::BuildFromTables(cells, edges, last, Plenty, {2, 1}));
    for (const net::TNetwork* part : {&first, &last}) {
        ASSERT_EQ(part->Synapses.Size(), 1u);
        EXPECT_EQ(part->Synapses.GroupStart.back(), 1u);
    }
    EXPECT_EQ(first.Synapses.Target[0], 1u);
    EXPECT_EQ(last.Synapses.Target[0], 0u); // neuron 2, the part's first
}

// Asked to stop, every builder stops: a large build answers Ctrl-C.
TEST(NetBuild, EveryBuilderStopsWhenAsked)
{
    // Set before the build begins, so the outcome does not depend on timing.
    const net::TStopFlag stop{true};
    const net::TCells cells = RestingCells(100);
    const net::TEdges edges = Edges({{0, 1, 1, 2}, {1, 0, 1, 1}});
    using TFlag = const net::TStopFlag*;
    struct TRow {
        const char* name;
        std::function<net::TNetError(net::TNetwork&, TFlag)> build;
    };
    // clang-format off
    const std::vector<TRow> rows = {
        {"izh2003", [](net::TNetwork& w, TFlag f) { return net::BuildIzh2003(100, 1, w, Plenty, {}, f); }},
        {"random", [](net::TNetwork& w, TFlag f) { return net::BuildRandom(3000, 10, 5, 1, w, Plenty, {}, 2, f); }},
        {"spnet", [](net::TNetwork& w, TFlag f) { return net::BuildSpnet(200, 1, w, Plenty, {}, f); }},
        {"tables", [&](net::TNetwork& w, TFlag f) { return net::BuildFromTables(cells, edges, w, Plenty, {}, f); }},
    };
    // clang-format on
    ForEachRow(rows, [&](const TRow& r) {
        net::TNetwork stopped, built;
        EXPECT_EQ(r.build(stopped, &stop).Code, net::neStopped);
        // The same call without a flag must succeed, which shows that the flag alone caused the
        // stop above.
        EXPECT_FALSE(r.build(built, nullptr));
    });
}

// The vectorised noise: the library's Philox4x32-10 words, each pair made
// into two normals by Box-Muller, within single precision of the exact
// transform; and standard normal in mean, variance and tail.
TEST(NetNoise, MatchesTheLibraryGeneratorAndIsStandardNormal)
{
    const std::uint32_t quads = 50000;
    std::vector<double> z(4 * quads);
    // Both 32-bit halves of the step are non-zero, 7 and 3, so a generator that dropped or swapped
    // them would not match Draw below.
    const std::uint64_t seed = 0x123456789abcull, step = (7ull << 32) + 3;
    net::NormalQuads(seed, step, 10, quads, z.data());
    for (std::uint32_t q = 0; q < 200; ++q) {
        const net::TDraw w = net::Draw(seed, net::rsNoise, std::uint32_t(step), 10 + q, std::uint32_t(step >> 32));
        for (int h = 0; h < 2; ++h) {
            // The top 24 bits plus a half keep u strictly between 0 and 1, so the logarithm is
            // finite. The smallest u, 2^-25, gives the largest radius, about 5.89.
            const double u = (double(w[2 * h] >> 8) + 0.5) * 0x1p-24;
            const double r = std::sqrt(-2 * std::log(u));
            // The angle's word as a fraction of a turn, less an eighth.
            const double angle = double(w[2 * h + 1]) * 0x1p-32 * 2 * M_PI - M_PI / 4;
            // The tolerance grows with the radius, as the rounding error of a single does.
            EXPECT_NEAR(z[4 * q + 2 * h], r * std::cos(angle), 2e-6 * (1 + r)) << q;
            EXPECT_NEAR(z[4 * q + 2 * h + 1], r * std::sin(angle), 2e-6 * (1 + r)) << q;
        }
    }
    double sum = 0, squares = 0;
    std::size_t beyond3 = 0;
    for (double x : z) {
        sum += x;
        squares += x * x;
        beyond3 += std::fabs(x) > 3;
    }
    const double mean = sum / z.size(), variance = squares / z.size() - mean * mean;
    EXPECT_NEAR(mean, 0, 0.005);
    EXPECT_NEAR(variance, 1, 0.01);
    // A normal lies beyond three deviations with probability 0.0027, about 540 of these 200000
    // values. The seed is fixed, so the result repeats from run to run.
    EXPECT_NEAR(double(beyond3) / z.size(), 0.0027, 0.0005);
}

} // namespace

// A network built in parts, as processes build it: each part holds exactly its
// cells and the synapses into them, in the whole network's order, so the
// parts joined are the whole (an empty part included).
TEST(NetBuild, PartsJoinedAreTheWholeNetwork)
{
    const std::uint32_t n = 70;
    net::TCells cells = RestingCells(n);
    // C differs in each cell, so a cell that is lost, repeated or out of place shows when the
    // parts are joined.
    for (std::uint32_t i = 0; i < n; ++i)
        cells.C[i] = -65 + i, cells.Sigma[i] = i % 3;
    // Two edges between the same pair keep the file's order.
    const net::TEdges edges = Edges({{3, 40, 1.5, 2}, {69, 0, -2, 1}, {5, 40, 0.5, 2}, {3, 40, 7, 2}, {40, 17, 1, 9}});
    const std::function<net::TNetError(net::TNetwork&, net::TPart)> builders[] = {
        [](net::TNetwork& w, net::TPart p) { return net::BuildIzh2003(n, 4, w, Plenty, p); },
        [](net::TNetwork& w, net::TPart p) { return net::BuildRandom(n, 10, 5, 4, w, Plenty, p); },
        [&](net::TNetwork& w, net::TPart p) { return net::BuildFromTables(cells, edges, w, Plenty, p); },
    };
    // Neighbouring entries bound a part: 16, 32, 22 and 0 neurons. The edge from 3 to 40 crosses a
    // cut; it belongs to the second part, where its target is 40 - 16 = 24.
    const std::vector<std::uint32_t> cut = {0, 16, 48, 70, 70};
    for (std::size_t b = 0; b < std::size(builders); ++b) {
        SCOPED_TRACE("builder " + std::to_string(b));
        net::TNetwork whole;
        ASSERT_FALSE(builders[b](whole, net::TPart::Whole()));
        const auto wholeIn = Incoming(whole);
        std::vector<std::vector<TIncoming>> joinedIn;
        std::vector<double> joinedC, joinedSigma;
        for (std::size_t p = 0; p + 1 < cut.size(); ++p) {
            net::TNetwork part;
            ASSERT_FALSE(builders[b](part, {cut[p], cut[p + 1] - cut[p]}));
            EXPECT_EQ(part.First, cut[p]);
            EXPECT_EQ(part.Neurons(), n);
            // Noisy describes the whole network, so even the part without cells must carry the
            // same value.
            EXPECT_EQ(part.Noisy, whole.Noisy);
            ASSERT_EQ(part.Cells.Size(), cut[p + 1] - cut[p]);
            // Parts are visited in ascending order, so appending their lists puts neuron i of the
            // whole network at index i.
            for (auto& in : Incoming(part))
                joinedIn.push_back(in);
            joinedC.insert(joinedC.end(), part.Cells.C.begin(), part.Cells.C.end());
            joinedSigma.insert(joinedSigma.end(), part.Cells.Sigma.begin(), part.Cells.Sigma.end());
        }
        EXPECT_EQ(joinedC, whole.Cells.C);
        EXPECT_EQ(joinedSigma, whole.Cells.Sigma);
        ASSERT_EQ(joinedIn.size(), wholeIn.size());
        for (std::uint32_t i = 0; i < n; ++i) {
            // Fatal on a mismatch, because the loop below indexes both lists by the same k.
            ASSERT_EQ(joinedIn[i].size(), wholeIn[i].size()) << "neuron " << i;
            for (std::size_t k = 0; k < wholeIn[i].size(); ++k) {
                EXPECT_EQ(joinedIn[i][k].Pre, wholeIn[i][k].Pre) << "neuron " << i;
                EXPECT_EQ(joinedIn[i][k].Delay, wholeIn[i][k].Delay) << "neuron " << i;
                // Position matters as well as content: the two edges from 3 to 40 must come as
                // 1.5, then 7, in the joined parts just as in the whole.
                EXPECT_EQ(joinedIn[i][k].Weight, wholeIn[i][k].Weight) << "neuron " << i;
            }
        }
    }
}
