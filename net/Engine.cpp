#include "net/Engine.h"

#include <algorithm>
#include <barrier>
#include <memory>
#include <thread>

#include "net/Rng.h"

namespace net {

std::vector<std::uint32_t> SplitNeurons(std::uint32_t neurons, unsigned jobs)
{
    const std::uint64_t blocks = (std::uint64_t(neurons) + 15) / 16;
    jobs = unsigned(std::clamp<std::uint64_t>(jobs, 1, std::max<std::uint64_t>(blocks, 1)));
    std::vector<std::uint32_t> cut(jobs + 1);
    for (unsigned j = 0; j <= jobs; ++j)
        cut[j] = std::uint32_t(std::min<std::uint64_t>(blocks * j / jobs * 16, neurons));
    return cut;
}

namespace {

// The two hot loops, also built for AVX2: the same operations in the same
// order (no contraction), so the same values on any machine.
__attribute__((target_clones("avx2", "default"))) void AddRow(double* __restrict in, const float* __restrict weight,
                                                              std::uint64_t count)
{
    for (std::uint64_t k = 0; k < count; ++k)
        in[k] += double(weight[k]);
}

// The step after the spikes: I, two half-steps of v, then u from the new v.
// noise[i - lo] is neuron i's standard normal; sigma null: no noise.
template <bool Noisy>
inline void UpdateLoop(std::uint32_t lo, std::uint32_t hi, const double* __restrict a, const double* __restrict b,
                       const double* __restrict sigma, const double* __restrict noise, const double* __restrict current,
                       double* __restrict in, double* __restrict v, double* __restrict u)
{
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
        u[i] = u[i] + a[i] * (b[i] * x - u[i]);
    }
}

__attribute__((target_clones("avx2", "default"))) void UpdateNeurons(std::uint32_t lo, std::uint32_t hi,
                                                                     const double* a, const double* b,
                                                                     const double* sigma, const double* noise,
                                                                     const double* current, double* in, double* v,
                                                                     double* u)
{
    if (sigma)
        UpdateLoop<true>(lo, hi, a, b, sigma, noise, current, in, v, u);
    else
        UpdateLoop<false>(lo, hi, a, b, sigma, noise, current, in, v, u);
}

class TRun {
public:
    TRun(const TNetwork& network, const TRunSettings& settings, TStepSink& sink)
        : Net(network), Set(settings), Sink(sink), N(std::uint32_t(network.Cells.Size())), D(network.Synapses.MaxDelay),
          Cut(SplitNeurons(N, settings.Jobs)), Jobs(unsigned(Cut.size() - 1)), V(network.Cells.V0), U(network.Cells.U0),
          Ring(std::size_t(N) * D, 0.0), Local(Jobs), RecV(settings.Record.size()), RecU(settings.Record.size()),
          Sync(std::ptrdiff_t(Jobs), TMerge{this})
    {}

    std::uint64_t Run()
    {
        std::vector<std::jthread> workers;
        for (unsigned j = 1; j < Jobs; ++j)
            workers.emplace_back([this, j] { Work(j); });
        Work(0);
        workers.clear();
        return Done;
    }

private:
    struct TMerge {
        TRun* Self;
        void operator()() noexcept { Self->Merge(); }
    };

    // Once per step, all threads waiting: the step's spikes in neuron order
    // (the ranges are in order), handed to the sink.
    void Merge() noexcept
    {
        Spikes.clear();
        for (const auto& l : Local)
            Spikes.insert(Spikes.end(), l.begin(), l.end());
        if (!Sink.Step(Step, Spikes, RecV, RecU))
            Stop = true;
        else
            Done = Step + 1;
    }

    void Work(unsigned job)
    {
        const std::uint32_t lo = Cut[job], hi = Cut[job + 1];
        const TCells& c = Net.Cells;
        const TSynapses& s = Net.Synapses;
        std::vector<double> noise(Net.Noisy ? (hi - lo + 3) / 4 * 4 : 0);
        std::vector<std::size_t> mine; // recorded neurons in this range
        for (std::size_t r = 0; r < Set.Record.size(); ++r)
            if (Set.Record[r] >= lo && Set.Record[r] < hi)
                mine.push_back(r);
        for (std::uint64_t t = 0; t < Set.Steps; ++t) {
            if (job == 0)
                Step = t;
            for (std::size_t r : mine) {
                RecV[r] = V[Set.Record[r]];
                RecU[r] = U[Set.Record[r]];
            }
            auto& fired = Local[job];
            fired.clear();
            for (std::uint32_t i = lo; i < hi; ++i)
                if (V[i] >= 30) {
                    fired.push_back(i);
                    V[i] = c.C[i];
                    U[i] += c.D[i];
                }
            Sync.arrive_and_wait();
            if (Stop)
                return;

            // A spike at step t adds to the input of step t + delay - 1.
            for (const std::uint32_t pre : Spikes)
                for (std::uint32_t d = 1; d <= D; ++d) {
                    const std::uint64_t g = std::uint64_t(pre) * D + d - 1;
                    std::uint64_t b = s.GroupStart[g], e = s.GroupStart[g + 1];
                    if (b == e)
                        continue;
                    if (Jobs > 1) {
                        const std::uint32_t* first = s.Target.data();
                        b = std::lower_bound(first + b, first + e, lo) - first;
                        e = std::lower_bound(first + b, first + e, hi) - first;
                        if (b == e)
                            continue;
                    }
                    double* in = Ring.data() + std::size_t((t + d - 1) % D) * N;
                    const std::uint32_t* target = s.Target.data() + b;
                    const float* weight = s.Weight.data() + b;
                    const std::uint64_t count = e - b;
                    if (target[count - 1] - target[0] == count - 1) {
                        // Consecutive targets (all-to-all): a plain vector add.
                        AddRow(in + target[0], weight, count);
                    } else {
                        for (std::uint64_t k = 0; k < count; ++k)
                            in[target[k]] += double(weight[k]);
                    }
                }

            double* in = Ring.data() + std::size_t(t % D) * N;
            if (Net.Noisy)
                NormalQuads(Set.Seed, t, lo / 4, (hi - lo + 3) / 4, noise.data());
            UpdateNeurons(lo, hi, c.A.data(), c.B.data(), Net.Noisy ? c.Sigma.data() : nullptr, noise.data(),
                          c.Current.data(), in, V.data(), U.data());
        }
    }

    const TNetwork& Net;
    const TRunSettings& Set;
    TStepSink& Sink;
    const std::uint32_t N, D;
    const std::vector<std::uint32_t> Cut;
    const unsigned Jobs;
    std::vector<double> V, U, Ring;
    std::vector<std::vector<std::uint32_t>> Local;
    std::vector<std::uint32_t> Spikes;
    std::vector<double> RecV, RecU;
    std::uint64_t Step = 0, Done = 0;
    bool Stop = false;
    std::barrier<TMerge> Sync;
};

} // namespace

std::uint64_t Simulate(const TNetwork& network, const TRunSettings& settings, TStepSink& sink)
{
    if (network.Cells.Size() == 0)
        return 0;
    TRun run(network, settings, sink);
    return run.Run();
}

} // namespace net
