#pragma once
// The 2006 polychronization network: n neurons (80% excitatory), each with
// 100 outgoing synapses to distinct others, excitatory ones to any neuron
// with 5 at each delay of 1 to 20 ms and weight 6 (plastic), inhibitory ones
// to excitatory neurons only, at 1 ms and weight -5. No noise; every ms one
// neuron drawn at random gets 20 more input.
#include <cstdint>

#include "net/Network.h"

namespace net {

constexpr std::uint32_t SpnetOutDegree = 100, SpnetMaxDelay = 20;
// Below this the inhibitory neurons do not find 100 excitatory targets.
constexpr std::uint32_t SpnetMinNeurons = 125;

TNetError BuildSpnet(std::uint32_t n, std::uint64_t seed, TNetwork& net, std::uint64_t available,
                     TPart part = TPart::Whole(), const TStopFlag* stop = nullptr);

} // namespace net
