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

struct TRunSettings {
    std::uint64_t Seed = 1;
    std::uint64_t Steps = 1000; // of 1 ms
    unsigned Jobs = 1;
    std::vector<std::uint32_t> Record; // neurons whose v and u are reported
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
// the sink said stop).
std::uint64_t Simulate(const TNetwork& network, const TRunSettings& settings, TStepSink& sink);

// The thread ranges: Jobs contiguous slices, cut at multiples of 16 neurons
// so that no group of four neurons' noise is shared.
std::vector<std::uint32_t> SplitNeurons(std::uint32_t neurons, unsigned jobs);

} // namespace net
