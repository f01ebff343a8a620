// The spikes do not depend on how the work is split; the seed decides them.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <functional>
#include <random>
#include <thread>

#include "net/Spnet.h"
#include "tests/common/Rows.h"
#include "tests/net/NetFixture.h"

namespace {

constexpr std::uint64_t Plenty = ~0ull;

// Each network is run on one thread and then on several, and the lists are compared whole, so the
// order of the spikes within a step must agree as well as their number.
TEST(NetSplit, AnyJobsGiveTheSameSpikes)
{
    struct TRow {
        const char* name;
        std::uint32_t n, k, maxDelay;
    };
    const std::vector<TRow> rows = {
        {"izh2003 at 1000", 1000, 0, 1},
        // Each thread's share of a group is worked out once where that costs
        // little (delays of 1), else searched for at each arrival.
        {"random, delays of 1", 2003, 60, 1},
        {"random, delays to 20, a size not a multiple of 16", 2003, 60, 20},
    };
    ForEachRow(rows, [](const TRow& r) {
        net::TNetwork network;
        // A k of 0 marks the row for BuildIzh2003, which takes neither k nor a delay.
        ASSERT_FALSE(r.k ? net::BuildRandom(r.n, r.k, r.maxDelay, 3, network, Plenty)
                         : net::BuildIzh2003(r.n, 3, network, Plenty));
        const std::vector<TSpike> one = Spikes(network, 300, 1, 3);
        // Two silent runs would be equal as well, so the reference must have spikes.
        ASSERT_GT(one.size(), 500u);
        // None of these divides 2003, and 3 and 7 do not divide 1000 either, so the threads cannot
        // all get equal shares.
        for (unsigned jobs : {2u, 3u, 7u})
            EXPECT_EQ(Spikes(network, 300, jobs, 3), one) << jobs << " jobs";
    });
}

// Where each thread's targets start, searched from a guess: exactly
// std::lower_bound, whatever the guess and however the targets lie.
TEST(NetSplit, ThreadsFindWhereTheirTargetsStart)
{
    std::mt19937 random(5);
    struct TRow {
        const char* name;
        std::vector<std::uint32_t> sorted;
    };
    std::vector<std::uint32_t> uniform(1000), crowded(300), spread;
    for (auto& t : uniform)
        t = std::uint32_t(random() % 5000);
    for (auto& t : crowded)
        t = 4000 + std::uint32_t(random() % 3); // duplicates, all at one end
    for (std::uint32_t t = 0; t < 5000; t += 97)
        spread.push_back(t);
    std::sort(uniform.begin(), uniform.end());
    std::sort(crowded.begin(), crowded.end());
    const std::vector<TRow> rows = {
        {"none", {}}, {"one", {7}}, {"uniform", uniform}, {"crowded", crowded}, {"spread", spread}};
    ForEachRow(rows, [](const TRow& r) {
        const std::uint64_t n = r.sorted.size();
        // The values fall before, on, between and after the targets. For the row {7}, an x of 7
        // must give 0 and an x of 8 must give 1; for the crowded row, 4001 must give the first of
        // its many copies, and 4003 the end.
        for (std::uint32_t x : {0u, 1u, 7u, 8u, 2500u, 4000u, 4001u, 4002u, 4003u, 4999u, 5000u, ~0u})
            for (std::uint64_t guess : {std::uint64_t(0), n / 3, n / 2, n - std::min<std::uint64_t>(n, 1), n, n + 9}) {
                const auto want = std::lower_bound(r.sorted.begin(), r.sorted.end(), x) - r.sorted.begin();
                // For the empty row data() may be null, so an n of 0 has to give 0 without a read.
                ASSERT_EQ(net::LowerBoundNear(r.sorted.data(), n, x, guess), std::uint64_t(want))
                    << "x " << x << ", guess " << guess;
            }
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
    // The seed is given twice, to the build and to the run. Running the second build on two
    // threads checks that neither the rebuilding nor the split changes the spikes.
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
    // A part is its first neuron and a count, so {1000, 5000} is neurons 1000 to 5999 of the 9000.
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
            // With the group starts equal, equal Target and Weight columns mean that each synapse
            // sits in the same slot, not only in the same group.
            EXPECT_EQ(many.Synapses.GroupStart, one.Synapses.GroupStart);
            EXPECT_EQ(many.Synapses.Target, one.Synapses.Target);
            EXPECT_EQ(many.Synapses.Weight, one.Synapses.Weight);
        }
    }
}

} // namespace

namespace {

// The parts of one network run on threads of this process, meeting as
// processes do: each step's spikes of every part joined in part order.
class TMeeting {
public:
    // The barrier counts one arrival per part, so every part needs a thread of its own and must
    // come to every meeting; if one stayed away, the others would wait for ever.
    explicit TMeeting(std::size_t parts) : Given(parts), Counts(parts), Stops(parts), Sync(std::ptrdiff_t(parts)) {}

    // One part's place at the meeting. It refers to the meeting, which must outlive it, but keeps
    // its own joined copy of the spikes, so its part can read them while other parts go on.
    class TSeat : public net::TSpikeExchange {
    public:
        TSeat(TMeeting& meeting, std::size_t me) : M(meeting), Me(me) {}
        // Each part gives the spikes of one or more steps in a row, with counts[k] saying how many
        // belong to the k-th of them. The first wait makes sure that all have given before anyone
        // reads, the second that all have read before anyone gives again.
        bool Exchange(std::uint64_t, std::span<const std::uint32_t> counts, std::span<const std::uint32_t> spikes,
                      std::span<const double>, std::span<const double>, bool stop) override
        {
            // The spikes are copied because the other threads read them. Before the first wait a
            // seat writes only to slot Me, so no lock is needed.
            M.Given[Me].assign(spikes.begin(), spikes.end());
            M.Counts[Me].assign(counts.begin(), counts.end());
            M.Stops[Me] = stop;
            M.Sync.arrive_and_wait();
            // Joins the parts step by step. With counts {2, 1} from part 0 and {0, 3} from part 1,
            // Whole takes 2 and 0 spikes, then 1 and 3, and Start becomes 0, 2, 6. The loop goes
            // by this part's own counts, so all parts must bring the same number of steps.
            Whole.clear();
            Start.assign(1, 0);
            std::vector<std::size_t> next(M.Given.size(), 0);
            for (std::size_t k = 0; k < counts.size(); ++k) {
                // The parts hold rising ranges of neurons, so part order gives a step's spikes in
                // the order of the whole run.
                for (std::size_t r = 0; r < M.Given.size(); ++r) {
                    const auto from = M.Given[r].begin() + std::ptrdiff_t(next[r]);
                    Whole.insert(Whole.end(), from, from + M.Counts[r][k]);
                    next[r] += M.Counts[r][k];
                }
                Start.push_back(Whole.size());
            }
            // Every seat reads the same flags and so reaches the same answer. All parts then leave
            // at the same meeting, and none is left waiting at the barrier for one that has gone.
            bool any = false;
            for (std::size_t r = 0; r < M.Given.size(); ++r)
                any = any || M.Stops[r];
            M.Sync.arrive_and_wait(); // all have read before anyone gives the next steps
            return !any;
        }
        std::span<const std::uint32_t> Spikes(std::uint32_t k) const override
        {
            // The span points into Whole and holds only until this seat's next Exchange. Start has
            // one entry more than there are steps, so k + 1 is in range for the last step.
            return std::span<const std::uint32_t>(Whole).subspan(Start[k], Start[k + 1] - Start[k]);
        }
        // Exchange drops the recorded states it is given, so there are none to hand back.
        std::span<const double> V(std::uint32_t) const override { return {}; }
        std::span<const double> U(std::uint32_t) const override { return {}; }

    private:
        TMeeting& M;
        std::size_t Me;
        std::vector<std::uint32_t> Whole;
        std::vector<std::size_t> Start;
    };

private:
    std::vector<std::vector<std::uint32_t>> Given, Counts;
    // Chars rather than bools: std::vector<bool> packs its flags into shared words, and threads
    // setting neighbouring flags would race.
    std::vector<char> Stops;
    std::barrier<> Sync;
};

// A learning network run whole and in parts (each part's synapses are those
// into its neurons, still grouped by every source): the same spikes, and each
// part's final weights, put back group by group in part order, are the whole
// run's, for any cut, an empty part included.
TEST(NetSplit, PartsLearnAsTheWholeDoes)
{
    using TBuild = std::function<net::TNetError(net::TNetwork&, net::TPart)>;
    // Part p holds the neurons from cut[p] up to, but not including, cut[p + 1]; so {0, 512, 512,
    // 1000} makes three parts, the middle one empty.
    struct TRow {
        const char* name;
        std::uint32_t n;
        TBuild build;
        std::vector<std::uint32_t> cut;
    };
    const TBuild spnet = [](net::TNetwork& w, net::TPart p) { return net::BuildSpnet(1000, 5, w, Plenty, p); };
    const TBuild random = [](net::TNetwork& w, net::TPart p) {
        return net::BuildRandom(1000, 50, 20, 7, w, Plenty, p);
    };
    // The cut at 800 gives spnet's inhibitory neurons a part of their own. All the inner cuts are
    // multiples of 16, so these rows say nothing about others.
    const std::vector<TRow> rows = {
        {"spnet in two", 1000, spnet, {0, 496, 1000}},
        {"spnet in three, uneven", 1000, spnet, {0, 160, 800, 1000}},
        {"random with delays in three", 1000, random, {0, 336, 672, 1000}},
        {"random with an empty part", 1000, random, {0, 512, 512, 1000}},
    };
    ForEachRow(rows, [](const TRow& r) {
        net::TPlasticity rule;
        rule.On = true;
        // Updates every 250 steps give six in 1500, so changed weights act on later spikes, and a
        // difference between the parts has time to show.
        rule.Every = 250;
        // The settings keep a pointer to the state, which must outlive the run; each run needs a
        // state of its own, as it writes its weights there.
        const auto settings = [&](net::TState& state, unsigned jobs) {
            net::TRunSettings s;
            s.Seed = 5;
            s.Steps = 1500;
            s.Jobs = jobs;
            s.Plasticity = rule;
            s.State = &state;
            return s;
        };
        net::TNetwork whole;
        ASSERT_FALSE(r.build(whole, net::TPart::Whole()));
        net::TState wholeState;
        TKeepSink wholeSink;
        net::Simulate(whole, settings(wholeState, 1), wholeSink);
        ASSERT_GT(wholeSink.Spikes.size(), 1000u);

        const std::size_t parts = r.cut.size() - 1;
        std::vector<net::TNetwork> part(parts);
        for (std::size_t p = 0; p < parts; ++p)
            ASSERT_FALSE(r.build(part[p], {r.cut[p], r.cut[p + 1] - r.cut[p]}));
        TMeeting meeting(parts);
        // All seats are made before the first thread starts, because the threads keep pointers to
        // them and a growing vector may move its elements.
        std::vector<TMeeting::TSeat> seats;
        for (std::size_t p = 0; p < parts; ++p)
            seats.emplace_back(meeting, p);
        std::vector<net::TState> states(parts);
        std::vector<TKeepSink> sinks(parts);
        {
            // The parts must run at the same time, since each waits for the others in Exchange.
            // The inner block joins the threads at its end, so the states and sinks are read only
            // once all runs are over.
            std::vector<std::jthread> threads;
            for (std::size_t p = 0; p < parts; ++p)
                threads.emplace_back([&, p] {
                    // Two threads within each part, against one for the whole run, so both ways of
                    // splitting are tested together.
                    net::TRunSettings s = settings(states[p], 2);
                    s.Exchange = &seats[p];
                    net::Simulate(part[p], s, sinks[p]);
                });
        }
        std::vector<double> joined;
        const std::vector<std::uint64_t>& groups = whole.Synapses.GroupStart;
        // A group is one source with one delay, and every part has the same groups, holding just
        // the targets that are its own. If a group's five synapses lie two in part 0 and three in
        // part 1, those two and then those three restore the whole run's order.
        for (std::size_t g = 0; g + 1 < groups.size(); ++g)
            for (std::size_t p = 0; p < parts; ++p) {
                const std::vector<std::uint64_t>& at = part[p].Synapses.GroupStart;
                joined.insert(joined.end(), states[p].Weight.begin() + std::ptrdiff_t(at[g]),
                              states[p].Weight.begin() + std::ptrdiff_t(at[g + 1]));
            }
        ASSERT_EQ(joined.size(), wholeState.Weight.size());
        EXPECT_EQ(joined, wholeState.Weight);
        // Without this check the test would also pass if no weight had changed in any run.
        EXPECT_NE(wholeState.Weight, std::vector<double>(whole.Synapses.Weight.begin(), whole.Synapses.Weight.end()))
            << "the weights did not learn";
        // Each part's sink gets the spikes of the whole network, not only those of its own
        // neurons.
        for (std::size_t p = 0; p < parts; ++p)
            EXPECT_EQ(sinks[p].Spikes, wholeSink.Spikes) << "part " << p;
    });
}

// Where every delay is 3 ms or more, parts that meet every 3 steps (the
// last meeting after 2) give the whole run's spikes; meeting every 4 would
// miss arrivals, and is refused.
TEST(NetSplit, PartsMeetOncePerShortestDelay)
{
    const std::uint32_t n = 300;
    net::TCells cells;
    cells.Resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        cells.A[i] = 0.02;
        cells.B[i] = 0.2;
        cells.C[i] = -65;
        cells.D[i] = 8;
        cells.V0[i] = -65;
        cells.U0[i] = -13;
        cells.Sigma[i] = 3;
        cells.Current[i] = 2;
    }
    net::TEdges edges;
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t j = 1; j <= 12; ++j) {
            edges.Pre.push_back(i);
            edges.Post.push_back((i * 7 + j * 13) % n);
            edges.Weight.push_back(i < 240 ? 4.0 : -6.0);
            // The delays are 3 to 6, and each source's 12 edges use each of them three times. A
            // delay under 3 here would break the meetings every 3 steps.
            edges.Delay.push_back(3 + (i + j) % 4);
        }
    const auto settings = [](std::uint32_t every) {
        net::TRunSettings s;
        s.Seed = 3;
        // 1001 = 333 * 3 + 2, which leaves a last meeting over two steps.
        s.Steps = 1001;
        s.Jobs = 1;
        s.ExchangeEvery = every;
        return s;
    };
    net::TNetwork whole;
    ASSERT_FALSE(net::BuildFromTables(cells, edges, whole, Plenty));
    // The shortest delay sets how rarely parts may meet. A spike of step 0 with a delay of 3 can
    // make its target fire at step 3 at the earliest, just after a meeting over steps 0 to 2; with
    // one over steps 0 to 3 it would come too late.
    ASSERT_EQ(net::ShortestDelay(whole.Synapses), 3u);
    TKeepSink wholeSink;
    net::Simulate(whole, settings(1), wholeSink);
    ASSERT_GT(wholeSink.Spikes.size(), 1000u);

    const std::vector<std::uint32_t> cut = {0, 112, 300};
    std::vector<net::TNetwork> part(2);
    // Every part is built from the full tables, with neurons numbered as in the whole network.
    for (std::size_t p = 0; p < 2; ++p)
        ASSERT_FALSE(net::BuildFromTables(cells, edges, part[p], Plenty, {cut[p], cut[p + 1] - cut[p]}));
    TMeeting meeting(2);
    std::vector<TMeeting::TSeat> seats;
    for (std::size_t p = 0; p < 2; ++p)
        seats.emplace_back(meeting, p);
    std::vector<TKeepSink> sinks(2);
    {
        std::vector<std::jthread> threads;
        for (std::size_t p = 0; p < 2; ++p)
            threads.emplace_back([&, p] {
                net::TRunSettings s = settings(3);
                s.Exchange = &seats[p];
                net::Simulate(part[p], s, sinks[p]);
            });
    }
    for (std::size_t p = 0; p < 2; ++p)
        EXPECT_EQ(sinks[p].Spikes, wholeSink.Spikes) << "part " << p;

    TKeepSink refused;
    // The refusal has to come before the first Exchange: no other part is running here, so the
    // barrier would never let this one go.
    net::TRunSettings tooRare = settings(4);
    tooRare.Exchange = &seats[0];
    EXPECT_THROW(net::Simulate(part[0], tooRare, refused), std::invalid_argument);
}

// A state that stops being finite in one part stops every part at their
// next meeting, none handing on a step from it; the part that holds the
// neuron throws, at the step the whole network's run names.
TEST(NetSplit, PartsStopTogetherWhereAStateIsNotFinite)
{
    const std::uint32_t n = 64;
    net::TCells cells = RestingCells(n);
    // This current makes the cells fire by themselves, so there are spikes to compare from before
    // the failure.
    std::fill(cells.Current.begin(), cells.Current.end(), 6.0);
    cells.Current[50] = 1e5; // not finite at 11 ms
    net::TEdges edges;
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t j = 1; j <= 4; ++j) {
            edges.Pre.push_back(i);
            edges.Post.push_back((i + j * 11) % n);
            edges.Weight.push_back(3);
            // Delays of 3 or 4 allow the meetings every 3 steps used below.
            edges.Delay.push_back(3 + j % 2);
        }
    net::TNetwork whole;
    ASSERT_FALSE(net::BuildFromTables(cells, edges, whole, Plenty));
    net::TRunSettings s;
    s.Steps = 100;
    TKeepSink wholeSink;
    // Stays empty if the run does not throw, and the check of the message then fails.
    std::string says;
    try {
        net::Simulate(whole, s, wholeSink);
    } catch (const net::TNotFinite& e) {
        says = e.what();
    }
    ASSERT_EQ(says, "neuron 50's state is not finite at 11 ms");
    ASSERT_FALSE(wholeSink.Spikes.empty());

    // Neuron 50 is in the second part, so the first can learn of the failure only through the stop
    // flag.
    const std::vector<std::uint32_t> cut = {0, 32, 64};
    std::vector<net::TNetwork> part(2);
    for (std::size_t p = 0; p < 2; ++p)
        ASSERT_FALSE(net::BuildFromTables(cells, edges, part[p], Plenty, {cut[p], cut[p + 1] - cut[p]}));
    TMeeting meeting(2);
    std::vector<TMeeting::TSeat> seats;
    for (std::size_t p = 0; p < 2; ++p)
        seats.emplace_back(meeting, p);
    std::vector<TKeepSink> sinks(2);
    std::vector<std::string> ended(2);
    {
        std::vector<std::jthread> threads;
        for (std::size_t p = 0; p < 2; ++p)
            threads.emplace_back([&, p] {
                net::TRunSettings mine = s;
                mine.Exchange = &seats[p];
                mine.ExchangeEvery = 3;
                // Caught inside the thread, because an exception that leaves a thread's function
                // ends the whole process.
                try {
                    ended[p] = "stopped before " + std::to_string(net::Simulate(part[p], mine, sinks[p]));
                } catch (const net::TNotFinite& e) {
                    ended[p] = e.what();
                }
            });
    }
    // Met after steps 0-2, 3-5, 6-8; the next meeting, after 9-11, fails.
    EXPECT_EQ(ended[0], "stopped before 9");
    // The second part must still come to the meeting with its stop flag before it throws;
    // otherwise the first would wait at the barrier for ever.
    EXPECT_EQ(ended[1], says);
    // The parts drop the whole batch of steps 9 to 11, although the state fails only at 11, so the
    // whole run's spikes are cut at step 9. The search for that point relies on the sink keeping
    // them in step order.
    const std::vector<TSpike> before(
        wholeSink.Spikes.begin(),
        std::find_if(wholeSink.Spikes.begin(), wholeSink.Spikes.end(), [](const TSpike& x) { return x.first >= 9; }));
    for (std::size_t p = 0; p < 2; ++p)
        EXPECT_EQ(sinks[p].Spikes, before) << "part " << p;
}

} // namespace
