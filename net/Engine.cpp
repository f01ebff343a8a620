#include "net/Engine.h"

#include <algorithm>
#include <barrier>
#include <cmath>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>

#include "net/Rng.h"

namespace net {

std::vector<std::uint32_t> CutInBlocks(std::uint64_t neurons, std::uint64_t parts)
{
    const std::uint64_t blocks = (neurons + 15) / 16;
    std::vector<std::uint32_t> cut(parts + 1);
    for (std::uint64_t j = 0; j <= parts; ++j)
        cut[j] = std::uint32_t(std::min<std::uint64_t>(blocks * j / parts * 16, neurons));
    return cut;
}

std::vector<std::uint32_t> SplitNeurons(std::uint32_t neurons, unsigned jobs)
{
    const std::uint64_t blocks = (std::uint64_t(neurons) + 15) / 16;
    return CutInBlocks(neurons, std::clamp<std::uint64_t>(jobs, 1, std::max<std::uint64_t>(blocks, 1)));
}

std::uint64_t LowerBoundNear(const std::uint32_t* sorted, std::uint64_t n, std::uint32_t x, std::uint64_t guess)
{
    // Bracket the answer in [lo, hi], sorted[lo - 1] < x <= sorted[hi] (or
    // the ends), with steps that double away from the guess.
    guess = std::min(guess, n);
    std::uint64_t lo = 0, hi = n, step = 8;
    if (guess < n && sorted[guess] < x) {
        for (lo = guess + 1;; lo = hi + 1, step *= 2) {
            hi = lo + step;
            if (hi >= n) {
                hi = n;
                break;
            }
            if (sorted[hi] >= x)
                break;
        }
    } else {
        for (hi = guess;; step *= 2) {
            if (hi <= step) {
                lo = 0;
                break;
            }
            if (sorted[hi - step] < x) {
                lo = hi - step + 1;
                break;
            }
            hi -= step;
        }
    }
    return std::uint64_t(std::lower_bound(sorted + lo, sorted + hi, x) - sorted);
}

namespace {

// The hot loops, also built for AVX2 and AVX-512: the same operations in the
// same order (no contraction), so the same values on any machine.
template <class Weight>
inline void AddRowLoop(double* __restrict in, const Weight* __restrict weight, std::uint64_t count)
{
    for (std::uint64_t k = 0; k < count; ++k)
        in[k] += double(weight[k]);
}

// Several rows onto the same inputs in one pass, each input summed in the
// rows' order: the values of adding them one by one, with fewer loads.
__attribute__((target_clones("avx512f", "avx2", "default"))) void AddRows(double* __restrict in,
                                                                          const float* const* rows, std::size_t n,
                                                                          std::uint64_t count)
{
    std::size_t r = 0;
    for (; r + 4 <= n; r += 4) {
        const float* __restrict w0 = rows[r];
        const float* __restrict w1 = rows[r + 1];
        const float* __restrict w2 = rows[r + 2];
        const float* __restrict w3 = rows[r + 3];
        for (std::uint64_t k = 0; k < count; ++k)
            in[k] = (((in[k] + double(w0[k])) + double(w1[k])) + double(w2[k])) + double(w3[k]);
    }
    for (; r < n; ++r)
        AddRowLoop(in, rows[r], count);
}

// The step after the spikes: I, two half-steps of v, then u from the new v;
// where synapses learn, the depression trace decays in the same pass.
// noise[i - lo] is neuron i's standard normal; sigma null: no noise. True
// when some v or u is no longer finite.
template <bool Noisy, bool Learning>
inline bool UpdateLoop(std::uint32_t lo, std::uint32_t hi, const double* __restrict a, const double* __restrict b,
                       const double* __restrict sigma, const double* __restrict noise, const double* __restrict current,
                       double* __restrict in, double* __restrict v, double* __restrict u, double* __restrict depression,
                       double decay)
{
    std::int64_t bad = 0; // as wide as a double, for the vector compare
    for (std::uint32_t i = lo; i < hi; ++i) {
        double drive = current[i];
        if constexpr (Noisy)
            drive = sigma[i] * noise[i - lo] + current[i];
        const double I = drive + in[i];
        in[i] = 0;
        double x = v[i];
        x = x + 0.5 * (0.04 * (x * x) + 5 * x + 140 - u[i] + I);
        x = x + 0.5 * (0.04 * (x * x) + 5 * x + 140 - u[i] + I);
        v[i] = x;
        const double y = u[i] + a[i] * (b[i] * x - u[i]);
        u[i] = y;
        if constexpr (Learning)
            depression[i] *= decay;
        // y - y is 0 for a finite y, NaN else; and a v that is not finite
        // makes u not finite in the same step, whatever a and b. All ones
        // where true, as the vector compare gives it: three instructions.
        bad |= -std::int64_t((y - y) != 0);
    }
    return bad != 0;
}

__attribute__((target_clones("avx512f", "avx2", "default"))) bool UpdateNeurons(
    std::uint32_t lo, std::uint32_t hi, const double* a, const double* b, const double* sigma, const double* noise,
    const double* current, double* in, double* v, double* u, double* depression, double decay)
{
    if (sigma && depression)
        return UpdateLoop<true, true>(lo, hi, a, b, sigma, noise, current, in, v, u, depression, decay);
    if (sigma)
        return UpdateLoop<true, false>(lo, hi, a, b, sigma, noise, current, in, v, u, depression, decay);
    if (depression)
        return UpdateLoop<false, true>(lo, hi, a, b, sigma, noise, current, in, v, u, depression, decay);
    return UpdateLoop<false, false>(lo, hi, a, b, sigma, noise, current, in, v, u, depression, decay);
}

// The neuron that gets the step's kick, from the whole network.
std::uint32_t Kicked(std::uint64_t seed, std::uint64_t step, std::uint64_t neurons)
{
    const TDraw w = Draw(seed, rsKick, std::uint32_t(step), std::uint32_t(step >> 32));
    return Below(std::uint32_t(neurons), w[0], w[1]);
}

class TRun {
public:
    TRun(const TNetwork& network, const TRunSettings& settings, TStepSink& sink)
        : Net(network), Set(settings), Rule(settings.Plasticity), Sink(sink), N(std::uint32_t(network.Cells.Size())),
          First(network.First), Total(network.Neurons()), D(network.Synapses.MaxDelay),
          Cut(SplitNeurons(N, settings.Jobs)), Jobs(unsigned(Cut.size() - 1)), Plastic(settings.Plasticity.On),
          MeetEvery(settings.Exchange && !Plastic ? std::max<std::uint32_t>(settings.ExchangeEvery, 1) : 1),
          Begin(settings.State ? settings.State->Step : 0), In(N, 0.0), Recent(D), Local(Jobs),
          RecV(settings.Record.size()), RecU(settings.Record.size()), Sync(std::ptrdiff_t(Jobs), TMerge{this})
    {
        Done = Begin;
        for (unsigned j = 0; j <= Jobs; ++j)
            WholeCut.push_back(std::uint64_t(Total * j / Jobs));
        if (MeetEvery > 1 && MeetEvery > ShortestDelay(Net.Synapses))
            throw std::invalid_argument("parts that meet every " + std::to_string(MeetEvery)
                                        + " steps need delays of at least as many ms");
        FindRows();
        FindStarts();
        if (Plastic)
            IndexPlastic();
        if (Plastic) {
            Back.assign(D + 1, nullptr);
            Zero.assign(Total, 0.0);
            Potentiation.assign(std::size_t(Total) * (D + 1), 0.0);
        }
        const TState* from = settings.State;
        if (!from || from->Empty()) {
            V = Net.Cells.V0;
            U = Net.Cells.U0;
            if (Plastic) {
                ResizeLarge(Weight, Net.Synapses.Size());
                std::copy(Net.Synapses.Weight.begin(), Net.Synapses.Weight.end(), Weight.begin());
                ResizeLarge(Change, Weight.size());
                Depression.assign(N, 0.0);
            }
            return;
        }
        if (from->V.size() != N || from->U.size() != N || from->Recent.size() != D - 1
            || (Plastic
                && (from->Weight.size() != Net.Synapses.Size() || from->Change.size() != Net.Synapses.Size()
                    || from->Depression.size() != N || from->Potentiation.size() != std::size_t(Total) * D)))
            throw std::invalid_argument("the run's state does not fit the network");
        V = from->V;
        U = from->U;
        for (std::uint32_t k = 1; k < D; ++k)
            if (Begin >= k)
                Recent[(Begin - k) % D] = from->Recent[D - 1 - k];
        if (Plastic) {
            Weight = from->Weight;
            Change = from->Change;
            Depression = from->Depression;
            for (std::uint32_t k = 1; k <= D; ++k)
                if (Begin >= k)
                    std::copy_n(from->Potentiation.begin() + std::ptrdiff_t(std::size_t(D - k) * Total), Total,
                                Potentiation.begin() + std::ptrdiff_t(Row(Begin - k)));
        }
    }

    std::uint64_t Run()
    {
        {
            std::vector<std::jthread> workers;
            for (unsigned j = 1; j < Jobs; ++j)
                workers.emplace_back([this, j] { Work(j); });
            Work(0);
        }
        if (!Stop) {
            End = Set.Steps > Begin ? Set.Steps : Begin;
            // The last step's update: no step comes after it to look.
            if (Diverged.load(std::memory_order_relaxed) && !Failure.Found)
                Failure = FirstNotFinite(End);
        }
        if (Plastic && End > Reported && End > Begin && End % Rule.Every == 0) {
            UpdateWeights();
            Sink.Updated(End, Weight);
        }
        if (Set.State)
            Keep(*Set.State);
        if (Failure.Found)
            throw TNotFinite(Failure.Neuron, Failure.Step);
        return Stop ? Done : End;
    }

private:
    struct TMerge {
        TRun* Self;
        void operator()() noexcept { Self->Merge(); }
    };

    std::size_t Row(std::uint64_t step) const { return std::size_t(step % (D + 1)) * Total; }

    // Once per step, all threads waiting: the step's spikes in neuron order
    // (the ranges are in order), handed to the sink.
    void Merge() noexcept
    {
        if (Plastic) {
            // The update that ends the period, with every thread between steps.
            if (Step > Begin && Step % Rule.Every == 0) {
                UpdateWeights();
                Sink.Updated(Step, Weight);
                Reported = Step;
            }
            // The potentiation trace d ms back, for each d; before the start, none.
            for (std::uint32_t d = 1; d <= D; ++d)
                Back[d] = Step >= d ? Potentiation.data() + Row(Step - d) : Zero.data();
        }
        // The last update left a state that is not finite: its spikes are
        // not handed on. A part asks the others to stop at the next meeting
        // and goes on till then, as they do.
        if (Diverged.load(std::memory_order_relaxed) && !Failure.Found)
            Failure = FirstNotFinite(Step);
        if (Failure.Found && !Set.Exchange) {
            Stop = true;
            End = Step;
            return;
        }
        Asked = Asked || Failure.Found;
        Spikes.clear();
        for (const auto& l : Local)
            Spikes.insert(Spikes.end(), l.begin(), l.end());
        if (Set.Exchange) {
            Meet();
            return;
        }
        Whole = Spikes;
        if (Sink.Step(Step, Whole, RecV, RecU)) {
            Done = Step + 1;
        } else {
            Stop = true;
            End = Step;
            return;
        }
        Recent[Step % D].assign(Whole.begin(), Whole.end());
    }

    // A part keeps its steps until it meets the others, every Every steps and
    // at the last; no spike of them arrives anywhere before then.
    void Meet()
    {
        Held.Counts.push_back(std::uint32_t(Spikes.size()));
        Held.Spikes.insert(Held.Spikes.end(), Spikes.begin(), Spikes.end());
        Held.V.insert(Held.V.end(), RecV.begin(), RecV.end());
        Held.U.insert(Held.U.end(), RecU.begin(), RecU.end());
        if ((Step + 1 - Begin) % MeetEvery != 0 && Step + 1 != Set.Steps)
            return;
        const std::uint64_t first = Step + 1 - Held.Counts.size();
        const bool met = Set.Exchange->Exchange(first, Held.Counts, Held.Spikes, Held.V, Held.U, Asked);
        const std::uint32_t steps = std::uint32_t(Held.Counts.size());
        Held.Counts.clear();
        Held.Spikes.clear();
        Held.V.clear();
        Held.U.clear();
        if (!met) {
            Stop = true;
            End = Step;
            return;
        }
        for (std::uint32_t k = 0; k < steps; ++k) {
            const std::span<const std::uint32_t> whole = Set.Exchange->Spikes(k);
            if (Sink.Step(first + k, whole, Set.Exchange->V(k), Set.Exchange->U(k)))
                Done = first + k + 1;
            else
                Asked = true; // the others hear it at the next meeting
            Recent[(first + k) % D].assign(whole.begin(), whole.end());
        }
        Whole = Recent[Step % D];
    }

    struct TFailure {
        bool Found = false;
        std::uint32_t Neuron = 0;
        std::uint64_t Step = 0;
    };

    // The lowest neuron whose state is not finite at the start of step, all
    // threads waiting.
    TFailure FirstNotFinite(std::uint64_t step) const
    {
        for (std::uint32_t i = 0; i < N; ++i)
            if (!std::isfinite(V[i]) || !std::isfinite(U[i]))
                return {true, First + i, step};
        return {};
    }

    void FindRows()
    {
        const TSynapses& s = Net.Synapses;
        const std::uint64_t groups = s.GroupStart.empty() ? 0 : s.GroupStart.size() - 1;
        const auto first = [&](std::uint64_t g) {
            const std::uint64_t b = s.GroupStart[g], e = s.GroupStart[g + 1];
            return b != e && s.Target[e - 1] - s.Target[b] == e - b - 1 ? s.Target[b] : NotRow;
        };
        // Worth it only where whole rows are common: a random network's
        // groups are rarely consecutive.
        bool any = false;
        for (std::uint64_t g = 0; g < groups && !any; ++g)
            any = s.GroupStart[g + 1] - s.GroupStart[g] >= 16 && first(g) != NotRow;
        if (!any)
            return;
        RowFirst.resize(groups);
        for (std::uint64_t g = 0; g < groups; ++g)
            RowFirst[g] = first(g);
    }

    // Where each thread after the first finds its targets in each group,
    // worked out once (the threads sharing the groups) where that costs at
    // most a byte a synapse; else searched for at each arrival.
    void FindStarts()
    {
        const TSynapses& s = Net.Synapses;
        const std::uint64_t groups = s.GroupStart.empty() ? 0 : s.GroupStart.size() - 1;
        const std::uint64_t bytes = groups * (Jobs - 1) * sizeof(std::uint32_t);
        if (Jobs == 1 || groups == 0 || bytes > s.Size())
            return;
        for (std::uint64_t g = 0; g < groups; ++g)
            if (s.GroupStart[g + 1] - s.GroupStart[g] > UINT32_MAX)
                return;
        Starts.resize(groups * (Jobs - 1));
        std::vector<std::jthread> workers;
        for (unsigned j = 0; j < Jobs; ++j)
            workers.emplace_back([&, j] {
                for (std::uint64_t g = groups * j / Jobs; g < groups * (j + 1) / Jobs; ++g) {
                    const std::uint64_t b = s.GroupStart[g], size = s.GroupStart[g + 1] - b;
                    for (unsigned k = 1; k < Jobs; ++k)
                        Starts[g * (Jobs - 1) + k - 1] =
                            std::uint32_t(LowerBoundNear(s.Target.data() + b, size, Cut[k], Guess(s, g, Cut[k])));
                }
            });
    }

    // The plastic synapses of each held neuron, with their source and delay.
    void IndexPlastic()
    {
        const TSynapses& s = Net.Synapses;
        const std::vector<std::uint8_t> plastic = PlasticSynapses(Net);
        InStart.assign(std::size_t(N) + 1, 0);
        auto each = [&](auto&& f) {
            for (std::uint64_t pre = 0; pre < Total; ++pre)
                for (std::uint32_t d = 1; d <= D; ++d) {
                    const std::uint64_t g = pre * D + d - 1;
                    for (std::uint64_t k = s.GroupStart[g]; k < s.GroupStart[g + 1]; ++k)
                        if (plastic[k])
                            f(k, std::uint32_t(pre), d);
                }
        };
        each([&](std::uint64_t k, std::uint32_t, std::uint32_t) { ++InStart[s.Target[k] + 1]; });
        std::partial_sum(InStart.begin(), InStart.end(), InStart.begin());
        InSynapse.resize(InStart.back());
        InSource.resize(InStart.back());
        InDelay.resize(InStart.back());
        std::vector<std::uint64_t> next(InStart.begin(), InStart.end() - 1);
        each([&](std::uint64_t k, std::uint32_t pre, std::uint32_t d) {
            const std::uint64_t at = next[s.Target[k]]++;
            InSynapse[at] = k;
            InSource[at] = pre;
            InDelay[at] = d;
        });
    }

    // Neuron i (held) fired: each plastic synapse into it gains its source's
    // potentiation trace as it was a delay ago, as the synapse's end sees it.
    void Potentiate(std::uint32_t i)
    {
        const double* const* back = Back.data();
        const std::uint64_t end = InStart[i + 1];
        for (std::uint64_t at = InStart[i]; at < end; ++at) {
            if (at + 8 < end)
                __builtin_prefetch(Change.data() + InSynapse[at + 8]);
            Change[InSynapse[at]] += back[InDelay[at]][InSource[at]];
        }
    }

    // Every ms both traces decay; a spike sets them. Each thread keeps its
    // slice of the whole network's potentiation trace, read by every part.
    void Traces(unsigned job, std::uint64_t t)
    {
        const std::uint64_t lo = WholeCut[job], hi = WholeCut[job + 1];
        double* now = Potentiation.data() + Row(t);
        const double* before = Potentiation.data() + Row(t + D); // t - 1; zeros before the start
        for (std::uint64_t i = lo; i < hi; ++i)
            now[i] = Rule.TraceDecay * before[i];
        for (auto p = std::lower_bound(Whole.begin(), Whole.end(), lo); p != Whole.end() && *p < hi; ++p)
            now[*p] = Rule.Potentiation;
    }

    // A group of synapses reached this step: its source and group number.
    struct TArrival {
        std::uint32_t Pre;
        std::uint64_t Group;
    };
    struct TScratch {
        std::vector<TArrival> Arrivals;
        std::vector<const float*> Rows; // rows waiting to be added together
    };

    // Where in group g the targets from `at` would start, were they uniform.
    std::uint64_t Guess(const TSynapses& s, std::uint64_t g, std::uint32_t at) const
    {
        return std::uint64_t(double(s.GroupStart[g + 1] - s.GroupStart[g]) * at / N);
    }

    // Where thread k's targets start in group g, counted from its first
    // synapse (thread Jobs: the group's end).
    std::uint64_t StartOf(unsigned k, std::uint64_t g) const
    {
        if (k == 0)
            return 0;
        const TSynapses& s = Net.Synapses;
        const std::uint64_t b = s.GroupStart[g], size = s.GroupStart[g + 1] - b;
        if (k == Jobs)
            return size;
        if (!Starts.empty())
            return Starts[g * (Jobs - 1) + k - 1];
        return LowerBoundNear(s.Target.data() + b, size, Cut[k], Guess(s, g, Cut[k]));
    }

    void Deliver(unsigned job, std::uint64_t t, TScratch& scratch)
    {
        const TSynapses& s = Net.Synapses;
        const std::uint32_t lo = Cut[job], hi = Cut[job + 1];
        // A spike at step tf arrives at step tf + delay - 1: the oldest first,
        // so each input sums in the order the spikes were made.
        std::vector<TArrival>& arrivals = scratch.Arrivals;
        arrivals.clear();
        for (std::uint32_t d = D; d >= MeetEvery; --d)
            if (t + 1 >= d)
                for (const std::uint32_t pre : Recent[(t + 1 - d) % D])
                    arrivals.push_back({pre, std::uint64_t(pre) * D + d - 1});
        // Rows of fixed weights onto the same inputs wait to be added together;
        // anything else onto the inputs adds them first, to keep each sum's order.
        std::vector<const float*>& rows = scratch.Rows;
        std::uint64_t rowAt = 0, rowCount = 0;
        const auto flush = [&] {
            AddRows(In.data() + rowAt, rows.data(), rows.size(), rowCount);
            rows.clear();
        };
        const std::size_t count = arrivals.size();
        for (std::size_t n = 0; n < count; ++n) {
            // Each group is a few scattered lines: ask for the next ones early.
            if (n + 12 < count) {
                __builtin_prefetch(s.GroupStart.data() + arrivals[n + 12].Group);
                if (!Starts.empty())
                    __builtin_prefetch(Starts.data() + arrivals[n + 12].Group * (Jobs - 1));
            }
            if (n + 6 < count) {
                // The first line of this thread's targets and weights (without
                // the thread starts, where uniform targets would begin).
                const std::uint64_t ahead = arrivals[n + 6].Group;
                const std::uint64_t mine =
                    s.GroupStart[ahead] + (Starts.empty() && job ? Guess(s, ahead, lo) : StartOf(job, ahead));
                __builtin_prefetch(s.Target.data() + mine);
                if (Plastic) {
                    __builtin_prefetch(Weight.data() + mine);
                    __builtin_prefetch(Change.data() + mine);
                } else {
                    __builtin_prefetch(s.Weight.data() + mine);
                }
            }
            const auto [pre, g] = arrivals[n];
            std::uint64_t b = s.GroupStart[g], e = s.GroupStart[g + 1];
            if (b == e)
                continue;
            if (!RowFirst.empty() && RowFirst[g] != NotRow) {
                // Consecutive targets: this thread's share by arithmetic.
                const std::uint64_t first = RowFirst[g];
                const std::uint64_t from = std::max<std::uint64_t>(first, lo);
                const std::uint64_t to = std::min<std::uint64_t>(first + (e - b), hi);
                if (from >= to)
                    continue;
                b += from - first;
                e = b + (to - from);
                if (!Plastic) {
                    if (!rows.empty() && (from != rowAt || to - from != rowCount))
                        flush();
                    rowAt = from;
                    rowCount = to - from;
                    rows.push_back(s.Weight.data() + b);
                    continue;
                }
            } else if (Jobs > 1) {
                e = b + StartOf(job + 1, g);
                b += StartOf(job, g);
                if (b == e)
                    continue;
            }
            if (!rows.empty())
                flush();
            const std::uint32_t* target = s.Target.data() + b;
            const std::uint64_t size = e - b;
            if (!Plastic) {
                const float* weight = s.Weight.data() + b;
                for (std::uint64_t k = 0; k < size; ++k)
                    In[target[k]] += double(weight[k]);
                continue;
            }
            // Each plastic synapse a spike reaches also loses its target's depression trace.
            const double* weight = Weight.data() + b;
            double* change = Change.data() + b;
            if (s.Plastic.empty()) {
                if (pre < Net.Excitatory)
                    for (std::uint64_t k = 0; k < size; ++k) {
                        In[target[k]] += weight[k];
                        change[k] -= Depression[target[k]];
                    }
                else
                    for (std::uint64_t k = 0; k < size; ++k)
                        In[target[k]] += weight[k];
            } else {
                const std::uint8_t* plastic = s.Plastic.data() + b;
                for (std::uint64_t k = 0; k < size; ++k) {
                    In[target[k]] += weight[k];
                    if (plastic[k])
                        change[k] -= Depression[target[k]];
                }
            }
        }
        if (!rows.empty())
            flush();
    }

    // The neurons at or past 30 mV. Few fire in a step: blocks of 16 are
    // checked at once, and only a block with a spike is walked.
    void Detect(std::uint32_t lo, std::uint32_t hi, std::vector<std::uint32_t>& fired) const
    {
        const double* v = V.data();
        std::uint32_t i = lo;
        for (; i + 16 <= hi; i += 16) {
            int any = 0; // a NaN does not fire
            for (std::uint32_t j = 0; j < 16; ++j)
                any |= v[i + j] >= 30;
            if (any)
                for (std::uint32_t j = i; j < i + 16; ++j)
                    if (v[j] >= 30)
                        fired.push_back(First + j);
        }
        for (; i < hi; ++i)
            if (v[i] >= 30)
                fired.push_back(First + i);
    }

    // The periodic update of the plastic synapses, in their order: those of
    // the excitatory sources are the first groups.
    void UpdateWeights()
    {
        const TSynapses& s = Net.Synapses;
        const auto update = [&](std::uint64_t k) {
            Weight[k] = std::clamp(Weight[k] + (Rule.Drift + Change[k]), 0.0, Rule.MaxWeight);
            Change[k] *= Rule.AccumulatorDecay;
        };
        if (s.Plastic.empty()) {
            const std::uint64_t end = s.GroupStart[std::min(Net.Excitatory, Total) * D];
            for (std::uint64_t k = 0; k < end; ++k)
                update(k);
        } else {
            for (std::uint64_t k = 0; k < s.Size(); ++k)
                if (s.Plastic[k])
                    update(k);
        }
    }

    void Work(unsigned job)
    {
        const std::uint32_t lo = Cut[job], hi = Cut[job + 1];
        const TCells& c = Net.Cells;
        std::vector<double> noise(Net.Noisy ? (hi - lo + 3) / 4 * 4 : 0);
        TScratch scratch;
        std::vector<std::size_t> mine; // recorded neurons in this range
        for (std::size_t r = 0; r < Set.Record.size(); ++r)
            if (Set.Record[r] >= lo && Set.Record[r] < hi)
                mine.push_back(r);
        for (std::uint64_t t = Begin; t < Set.Steps; ++t) {
            if (job == 0)
                Step = t;
            for (std::size_t r : mine) {
                RecV[r] = V[Set.Record[r]];
                RecU[r] = U[Set.Record[r]];
            }
            auto& fired = Local[job];
            fired.clear();
            Detect(lo, hi, fired);
            if (Jobs == 1)
                Merge(); // alone: no one to wait for
            else
                Sync.arrive_and_wait();
            if (Stop)
                return; // before the resets: the state is that of the step's start

            for (const std::uint32_t f : fired) {
                const std::uint32_t i = f - First;
                V[i] = c.C[i];
                U[i] += c.D[i];
                if (Plastic) {
                    Depression[i] = Rule.Depression;
                    Potentiate(i);
                }
            }
            if (Plastic)
                Traces(job, t);
            Deliver(job, t, scratch);
            if (Net.Kick != 0) {
                const std::uint64_t k = Kicked(Set.Seed, t, Total);
                if (k >= First + lo && k < First + hi)
                    In[k - First] += Net.Kick;
            }
            if (Net.Noisy)
                NormalQuads(Set.Seed, t, (First + lo) / 4, (hi - lo + 3) / 4, noise.data());
            if (UpdateNeurons(lo, hi, c.A.data(), c.B.data(), Net.Noisy ? c.Sigma.data() : nullptr, noise.data(),
                              c.Current.data(), In.data(), V.data(), U.data(), Plastic ? Depression.data() : nullptr,
                              Rule.TraceDecay))
                Diverged.store(true, std::memory_order_relaxed); // seen after the barrier
        }
    }

    // The state between steps End - 1 and End.
    void Keep(TState& to) const
    {
        to.Step = End;
        to.V = V;
        to.U = U;
        to.Recent.assign(D - 1, {});
        for (std::uint32_t k = 1; k < D; ++k)
            if (End >= k)
                to.Recent[D - 1 - k] = Recent[(End - k) % D];
        to.Weight.clear();
        to.Change.clear();
        to.Depression.clear();
        to.Potentiation.clear();
        if (!Plastic)
            return;
        to.Weight = Weight;
        to.Change = Change;
        to.Depression = Depression;
        to.Potentiation.assign(std::size_t(Total) * D, 0.0);
        for (std::uint32_t k = 1; k <= D; ++k)
            if (End >= k)
                std::copy_n(Potentiation.begin() + std::ptrdiff_t(Row(End - k)), Total,
                            to.Potentiation.begin() + std::ptrdiff_t(std::size_t(D - k) * Total));
    }

    const TNetwork& Net;
    const TRunSettings& Set;
    const TPlasticity Rule;
    TStepSink& Sink;
    const std::uint32_t N, First;
    const std::uint64_t Total;
    const std::uint32_t D;
    const std::vector<std::uint32_t> Cut;
    const unsigned Jobs;
    const bool Plastic;
    const std::uint32_t MeetEvery; // steps between the parts' meetings
    const std::uint64_t Begin;
    std::vector<std::uint64_t> WholeCut;
    std::vector<double> V, U, In;
    std::vector<std::vector<std::uint32_t>> Recent; // step s's spikes at s % D
    std::vector<double> Weight, Change, Depression, Potentiation, Zero;
    std::vector<const double*> Back; // this step's potentiation trace d ms back, [1, D]
    std::vector<std::uint64_t> InStart, InSynapse;
    std::vector<std::uint32_t> InSource, InDelay;
    // Each group's first target where its targets are consecutive, else
    // NotRow; empty when no group is such a row.
    static constexpr std::uint32_t NotRow = UINT32_MAX;
    std::vector<std::uint32_t> RowFirst;
    // Thread j > 0's first synapse in group g, counted from the group's
    // first: Starts[g * (Jobs - 1) + j - 1]; empty: searched for.
    std::vector<std::uint32_t> Starts;
    std::vector<std::vector<std::uint32_t>> Local;
    std::vector<std::uint32_t> Spikes;
    std::span<const std::uint32_t> Whole; // the step's spikes of every part
    // The steps a part holds until it meets the others.
    struct {
        std::vector<std::uint32_t> Counts, Spikes;
        std::vector<double> V, U;
    } Held;
    bool Asked = false;
    std::vector<double> RecV, RecU;
    std::uint64_t Step = 0, Done = 0, End = 0, Reported = 0;
    bool Stop = false;
    std::atomic<bool> Diverged{false}; // some update left a state that is not finite
    TFailure Failure;
    std::barrier<TMerge> Sync;
};

} // namespace

TNotFinite::TNotFinite(std::uint32_t neuron, std::uint64_t step)
    : std::runtime_error("neuron " + std::to_string(neuron) + "'s state is not finite at " + std::to_string(step)
                         + " ms"),
      Neuron(neuron), Step(step)
{}

std::uint64_t Simulate(const TNetwork& network, const TRunSettings& settings, TStepSink& sink)
{
    if (network.Cells.Size() == 0 && !settings.Exchange)
        return 0; // a part with no neurons still meets the others
    TRun run(network, settings, sink);
    return run.Run();
}

} // namespace net
