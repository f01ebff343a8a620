#pragma once
// The network's step, on one thread or several. Each thread owns a contiguous
// range of neurons: it updates them and adds every spike's weights to their
// input, walking the spikes in neuron order. Each neuron's input is thus
// summed in the same order for any number of threads, and the noise is keyed
// by (seed, neuron, step): the spikes do not depend on the split.
#include <atomic>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "net/Network.h"
#include "net/Plasticity.h"

namespace net {

class TSpikeExchange;

// Everything a run carries from one step to the next, taken between two
// steps: a run started from it goes on as if it had never stopped. The noise
// and the kicks are drawn from the step's number, so they need nothing here.
struct TState {
    std::uint64_t Step = 0; // the next step; 0 with V empty: the network's start
    std::vector<double> V, U;
    // The spikes of the last MaxDelay - 1 steps, oldest first, still arriving.
    std::vector<std::vector<std::uint32_t>> Recent;
    // Where the rule is on: every synapse's weight and accumulated change (in
    // the order of TSynapses), each held neuron's depression trace, and every
    // neuron's potentiation trace over the last MaxDelay + 1 steps, oldest first.
    std::vector<double> Weight, Change, Depression, Potentiation;
    bool Empty() const { return V.empty() && Step == 0; }
};

struct TRunSettings {
    std::uint64_t Seed = 1;
    std::uint64_t Steps = 1000; // the step the run ends before, counted from the network's start
    unsigned Jobs = 1;
    std::vector<std::uint32_t> Record;  // neurons whose v and u are reported, counted from the part's first
    TSpikeExchange* Exchange = nullptr; // a part of a network: meets the other parts
    // Steps between meetings: at most the whole network's shortest delay in
    // ms; where synapses learn, 1.
    std::uint32_t ExchangeEvery = 1;
    TPlasticity Plasticity;
    // In: where to start (empty: the network's start). Out: where the run
    // stopped, to go on from.
    TState* State = nullptr;
};

// Where the parts of one network meet: every part the same number of times,
// after each step or, where every delay is at least that many ms, after
// several, since no spike arrives anywhere before the next meeting.
class TSpikeExchange {
public:
    virtual ~TSpikeExchange() = default;
    // The steps since the last meeting, from first: counts[k] spikes of step
    // first + k in turn (each step's ascending, all below the next part's),
    // and the v and u of the recorded neurons, step after step. stop: this
    // part asks every part to stop. False: some part asked, and the steps are
    // not done.
    virtual bool Exchange(std::uint64_t first, std::span<const std::uint32_t> counts,
                          std::span<const std::uint32_t> spikes, std::span<const double> v, std::span<const double> u,
                          bool stop) = 0;
    // After Exchange, step first + k of the whole: every part's spikes, and
    // the recorded values.
    virtual std::span<const std::uint32_t> Spikes(std::uint32_t k) const = 0;
    virtual std::span<const double> V(std::uint32_t k) const = 0;
    virtual std::span<const double> U(std::uint32_t k) const = 0;
};

class TStepSink {
public:
    virtual ~TStepSink() = default;
    // The spikes detected at the start of step (ascending), and v and u of the
    // recorded neurons at that moment (before the reset). False stops the run.
    virtual bool Step(std::uint64_t step, std::span<const std::uint32_t> spikes, std::span<const double> v,
                      std::span<const double> u) = 0;
    // Where the rule is on: the weights of this part's synapses (in the order
    // of TSynapses) right after the update that ends at step (a multiple of
    // the rule's period), before that step's spikes.
    virtual void Updated(std::uint64_t step, std::span<const double> weights)
    {
        (void)step;
        (void)weights;
    }
};

// A neuron's v or u became infinite or NaN (a weight, a current or a start
// far outside the model's range): Neuron (of the whole network) at the start
// of step Step. what() says so in one line.
class TNotFinite : public std::runtime_error {
public:
    TNotFinite(std::uint32_t neuron, std::uint64_t step);
    std::uint32_t Neuron;
    std::uint64_t Step;
};

// Runs the network from settings.State (or its start) up to settings.Steps;
// returns the step it stopped before (earlier when the sink said stop: the
// step whose spikes it refused is not done). A part of a network needs
// settings.Exchange; its sink sees the whole step, and a sink that says stop
// stops every part a step later. A state that stops being finite stops the
// run before its step is handed on (every part at the next meeting) and
// throws TNotFinite from the part that holds the neuron.
std::uint64_t Simulate(const TNetwork& network, const TRunSettings& settings, TStepSink& sink);

// `parts` contiguous ranges of neurons (parts + 1 bounds), cut at multiples
// of 16 so that no group of four neurons' noise is shared; some are empty
// where there are more parts than blocks of 16.
std::vector<std::uint32_t> CutInBlocks(std::uint64_t neurons, std::uint64_t parts);

// The thread ranges: Jobs of those, none empty.
std::vector<std::uint32_t> SplitNeurons(std::uint32_t neurons, unsigned jobs);

// std::lower_bound of x in sorted[0, n), searched outwards from `guess`:
// a few loads where the guess is close, as where targets are uniform.
std::uint64_t LowerBoundNear(const std::uint32_t* sorted, std::uint64_t n, std::uint32_t x, std::uint64_t guess);

} // namespace net
