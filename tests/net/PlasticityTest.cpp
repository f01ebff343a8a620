// The plastic synapses' rule on hand-made pairs, the spnet network's
// wiring, and runs cut into pieces that equal one run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "net/Rhythm.h"
#include "net/Spnet.h"
#include "tests/net/NetFixture.h"

namespace {

constexpr std::uint64_t Plenty = ~0ull;

// The trace value m ms after its spike, decayed as the run decays it.
double Trace(double start, int m)
{
    for (int i = 0; i < m; ++i)
        start *= 0.95;
    return start;
}

class TWeightSink : public TKeepSink {
public:
    std::vector<std::pair<std::uint64_t, std::vector<double>>> Updates;
    void Updated(std::uint64_t step, std::span<const double> w) override
    {
        Updates.emplace_back(step, std::vector<double>(w.begin(), w.end()));
    }
};

// Neuron 0 fires at step 0 and reaches neuron 1 through a plastic synapse of
// delay d, so at step d - 1; a driver (2) makes neuron 1 fire at step k.
struct TPair {
    int Delay, PostAt;
    double Weight0;
    double Change; // by hand: the accumulated change before the update
};

// The plastic synapse is so by the edges' plastic column, or (column
// false) as the one from the network's only excitatory neuron, 0.
net::TNetwork Pair(const TPair& p, bool column = true)
{
    net::TCells cells = RestingCells(3);
    cells.V0[0] = cells.V0[2] = 30;
    net::TEdges edges = Edges({{0, 1, p.Weight0, p.Delay}, {2, 1, 1000, p.PostAt}});
    if (column)
        edges.Plastic = {1, 0};
    net::TNetwork network;
    EXPECT_FALSE(net::BuildFromTables(cells, edges, network, Plenty));
    if (!column)
        network.Excitatory = 1;
    return network;
}

TEST(NetPlasticity, PairsStrengthenWhenThePreArrivesFirstAndWeakenOtherwise)
{
    const TPair cases[] = {
        {5, 8, 5, Trace(0.1, 3)},      // arrives at 4, post at 8: the trace 3 ms after the pre's spike
        {5, 5, 5, 0.1},                // post the step after the arrival: the whole trace
        {5, 4, 5, -0.12},              // post in the arrival's step: depression, nothing gained
        {5, 2, 5, -Trace(0.12, 2)},    // post 2 ms before the arrival
        {1, 40, 5, Trace(0.1, 39)},    // delay 1 ms: arrives in the step it was sent
        {20, 3, 5, -Trace(0.12, 16)},
        {5, 8, 9.995, Trace(0.1, 3)},  // clipped at 10
        {5, 2, 0.001, -Trace(0.12, 2)}, // clipped at 0
    };
    for (const bool column : {true, false}) {
        for (const TPair& p : cases) {
            SCOPED_TRACE(testing::Message() << "delay " << p.Delay << ", post at " << p.PostAt
                                            << (column ? ", plastic column" : ", excitatory source"));
            const net::TNetwork network = Pair(p, column);
            TWeightSink sink;
            net::TState state;
            net::TRunSettings s;
            s.Steps = 1500;
            s.Plasticity.On = true;
            s.State = &state;
            net::Simulate(network, s, sink);
            const std::vector<TSpike> want = {{0, 0}, {0, 2}, {std::uint64_t(p.PostAt), 1}};
            EXPECT_EQ(sink.Spikes, want);
            // The plastic synapse is the one from neuron 0; the driver stays as it is.
            const std::size_t k = network.Synapses.GroupStart[0 * network.Synapses.MaxDelay + p.Delay - 1];
            const std::size_t driver = 1 - k;
            ASSERT_EQ(sink.Updates.size(), 1u);
            EXPECT_EQ(sink.Updates[0].first, 1000u);
            const double updated = std::clamp(p.Weight0 + (0.01 + p.Change), 0.0, 10.0);
            EXPECT_DOUBLE_EQ(sink.Updates[0].second[k], updated);
            EXPECT_EQ(sink.Updates[0].second[driver], 1000);
            EXPECT_DOUBLE_EQ(state.Change[k], p.Change * 0.9);
            EXPECT_DOUBLE_EQ(state.Weight[k], updated);
            EXPECT_EQ(state.Step, 1500u);
        }
    }
}

TEST(NetPlasticity, OffLeavesTheWeightsAndStateAlone)
{
    const net::TNetwork network = Pair({5, 8, 5, 0});
    TWeightSink sink;
    net::TState state;
    net::TRunSettings s;
    s.Steps = 1000;
    s.State = &state;
    net::Simulate(network, s, sink);
    EXPECT_TRUE(sink.Updates.empty());
    EXPECT_TRUE(state.Weight.empty());
}

TEST(NetSpnet, WiringAsTheRecipeSays)
{
    net::TNetwork network;
    ASSERT_FALSE(net::BuildSpnet(1000, 7, network, Plenty));
    const net::TSynapses& s = network.Synapses;
    ASSERT_EQ(s.MaxDelay, 20u);
    EXPECT_EQ(network.Excitatory, 800u);
    EXPECT_EQ(network.Kick, 20);
    EXPECT_FALSE(network.Noisy);
    for (std::uint32_t pre = 0; pre < 1000; ++pre) {
        std::set<std::uint32_t> targets;
        for (std::uint32_t d = 1; d <= 20; ++d) {
            const std::uint64_t g = std::uint64_t(pre) * 20 + d - 1;
            const std::uint64_t count = s.GroupStart[g + 1] - s.GroupStart[g];
            EXPECT_EQ(count, pre < 800 ? 5u : d == 1 ? 100u : 0u) << pre << " " << d;
            for (std::uint64_t k = s.GroupStart[g]; k < s.GroupStart[g + 1]; ++k) {
                EXPECT_EQ(s.Weight[k], pre < 800 ? 6.0f : -5.0f);
                if (pre >= 800) {
                    EXPECT_LT(s.Target[k], 800u);
                }
                targets.insert(s.Target[k]);
            }
        }
        EXPECT_EQ(targets.size(), 100u) << pre; // distinct
        EXPECT_FALSE(targets.count(pre)) << pre;
    }
    EXPECT_EQ(network.Cells.A[0], 0.02);
    EXPECT_EQ(network.Cells.D[0], 8);
    EXPECT_EQ(network.Cells.A[999], 0.1);
    EXPECT_EQ(network.Cells.D[999], 2);
    EXPECT_EQ(network.Cells.U0[5], -13);
    net::TNetwork small;
    EXPECT_EQ(net::BuildSpnet(124, 7, small, Plenty).Code, net::neTooFew);
}

struct TRunResult {
    std::vector<TSpike> Spikes;
    std::vector<std::pair<std::uint64_t, std::vector<double>>> Updates;
    net::TState State;
};

// spnet run to `end` in pieces ending at each of `cuts`, on `jobs` threads;
// a sink that refuses a step stops the run before it.
TRunResult RunInPieces(const net::TNetwork& network, std::uint64_t end, std::vector<std::uint64_t> cuts, unsigned jobs,
                       std::uint64_t refuseAt = 0)
{
    struct TRefuse : TWeightSink {
        std::uint64_t At = ~0ull;
        bool Step(std::uint64_t step, std::span<const std::uint32_t> spikes, std::span<const double> v,
                  std::span<const double> u) override
        {
            if (step == At) {
                At = ~0ull;
                return false;
            }
            return TWeightSink::Step(step, spikes, v, u);
        }
    } sink;
    if (refuseAt)
        sink.At = refuseAt;
    TRunResult r;
    cuts.push_back(end);
    for (std::uint64_t cut : cuts)
        while (r.State.Step < cut) { // a refused step ends a piece early: go on from there
            net::TState copy = r.State; // each piece starts from a copy, as from a file
            net::TRunSettings s;
            s.Steps = cut;
            s.Jobs = jobs;
            s.Seed = 3;
            s.Plasticity.On = true;
            s.State = &copy;
            net::Simulate(network, s, sink);
            r.State = copy;
        }
    r.Spikes = sink.Spikes;
    r.Updates = sink.Updates;
    return r;
}

TEST(NetSpnet, PiecesEqualOneRunForAnyThreads)
{
    net::TNetwork network;
    ASSERT_FALSE(net::BuildSpnet(1000, 3, network, Plenty));
    const TRunResult one = RunInPieces(network, 3000, {}, 1);
    ASSERT_GT(one.Spikes.size(), 1000u);
    ASSERT_EQ(one.Updates.size(), 3u);
    struct TCase {
        std::vector<std::uint64_t> Cuts;
        unsigned Jobs;
        std::uint64_t RefuseAt;
    } cases[] = {
        {{}, 2, 0},
        {{1, 999, 1000, 1001, 2345}, 1, 0},
        {{17, 1000, 2500}, 2, 0},
        {{}, 1, 1777}, // stopped by the sink, then resumed
        {{1200}, 2, 2000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Cuts.size() << " cuts, jobs " << c.Jobs << ", refused at " << c.RefuseAt);
        const TRunResult r = RunInPieces(network, 3000, c.Cuts, c.Jobs, c.RefuseAt);
        EXPECT_EQ(r.Spikes, one.Spikes);
        EXPECT_EQ(r.Updates, one.Updates);
        EXPECT_EQ(r.State.Step, 3000u);
        EXPECT_EQ(r.State.Weight, one.State.Weight);
        EXPECT_EQ(r.State.Change, one.State.Change);
        EXPECT_EQ(r.State.V, one.State.V);
        EXPECT_EQ(r.State.Potentiation, one.State.Potentiation);
    }
}

} // namespace

namespace {

// A simulated minute of spnet (seed 1): the rates, the excitatory weights
// leaving 6 for both bounds, and a fast rhythm in the last seconds, as
// measured when the network was first run, and its exact spike count.
TEST(NetSpnet, AMinuteLearnsAsMeasured)
{
    net::TNetwork network;
    ASSERT_FALSE(net::BuildSpnet(1000, 1, network, Plenty));
    struct TCount : TWeightSink {
        std::uint64_t Spikes = 0, Excitatory = 0;
        std::vector<double> Rate; // the last 5 s, per ms
        bool Step(std::uint64_t step, std::span<const std::uint32_t> spikes, std::span<const double>,
                  std::span<const double>) override
        {
            Spikes += spikes.size();
            Excitatory += std::count_if(spikes.begin(), spikes.end(), [](std::uint32_t n) { return n < 800; });
            if (step >= 55000)
                Rate.push_back(double(spikes.size()));
            return true;
        }
    } sink;
    net::TState state;
    net::TRunSettings s;
    s.Steps = 60000;
    s.Plasticity.On = true;
    s.State = &state;
    net::Simulate(network, s, sink);
    EXPECT_EQ(sink.Spikes, 391206u);
    EXPECT_NEAR(double(sink.Spikes) / 1000 / 60, 6.5, 0.5);               // Hz, all neurons
    EXPECT_NEAR(double(sink.Excitatory) / 800 / 60, 3.1, 0.5);            // Hz, excitatory
    std::vector<double> plastic;
    for (std::uint32_t pre = 0; pre < 800; ++pre)
        for (std::uint64_t k = network.Synapses.GroupStart[pre * 20]; k < network.Synapses.GroupStart[(pre + 1) * 20]; ++k)
            plastic.push_back(state.Weight[k]);
    const auto share = [&](auto in) { return double(std::count_if(plastic.begin(), plastic.end(), in)) / plastic.size(); };
    EXPECT_NEAR(share([](double w) { return w >= 9.5; }), 0.41, 0.04);
    EXPECT_NEAR(share([](double w) { return w < 0.5; }), 0.09, 0.03);
    ASSERT_EQ(sink.Updates.size(), 60u);
    const net::TSpectrum spectrum = net::RateSpectrum(sink.Rate);
    EXPECT_NEAR(spectrum.PeakHz({20, 80}), 30, 5);
}

} // namespace
