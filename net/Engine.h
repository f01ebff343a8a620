#pragma once
// The network's step, on one thread or several. Each thread owns a contiguous
// range of neurons: it updates them and adds every spike's weights to their
// input, walking the spikes in neuron order. Each neuron's input is thus
// summed in the same order for any number of threads, and the noise is keyed
// by (seed, neuron, step): the spikes do not depend on the split.
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "net/Network.h"

namespace net {

class TSpikeExchange;

struct TRunSettings {
    std::uint64_t Seed = 1;
    std::uint64_t Steps = 1000; // of 1 ms
    unsigned Jobs = 1;
    std::vector<std::uint32_t> Record; // neurons whose v and u are reported, counted from the part's first
    TSpikeExchange* Exchange = nullptr; // a part of a network: meets the other parts every step
};

// Where the parts of one network meet, once per step, every part the same
// number of times: each gives its own spikes (ascending, all below the next
// part's) and the v and u of its recorded neurons, and gets the whole.
class TSpikeExchange {
public:
    virtual ~TSpikeExchange() = default;
    // stop: this part asks every part to stop. False: some part asked, and
    // the step is not done.
    virtual bool Exchange(std::uint64_t step, std::span<const std::uint32_t> spikes, std::span<const double> v,
                          std::span<const double> u, bool stop) = 0;
    // The whole step after Exchange: every part's spikes, and the recorded values.
    virtual std::span<const std::uint32_t> Spikes() const = 0;
    virtual std::span<const double> V() const = 0;
    virtual std::span<const double> U() const = 0;
};

class TStepSink {
public:
    virtual ~TStepSink() = default;
    // The spikes detected at the start of step (ascending), and v and u of the
    // recorded neurons at that moment (before the reset). False stops the run.
    virtual bool Step(std::uint64_t step, std::span<const std::uint32_t> spikes, std::span<const double> v,
                      std::span<const double> u) = 0;
};

// Runs the network from its start state; returns the steps done (fewer when
// the sink said stop). A part of a network needs settings.Exchange; its sink
// sees the whole step, and a sink that says stop stops every part a step later.
std::uint64_t Simulate(const TNetwork& network, const TRunSettings& settings, TStepSink& sink);

// The thread ranges: Jobs contiguous slices, cut at multiples of 16 neurons
// so that no group of four neurons' noise is shared.
std::vector<std::uint32_t> SplitNeurons(std::uint32_t neurons, unsigned jobs);

} // namespace net
