#pragma once
// A network's synapses spread over processes, gathered on process 0 in the
// whole network's order: what one process holding the whole network would
// list. Each call is made by every process at once; the others get nothing.
// Alone, the part is the whole and nothing is sent.
#include <cstdint>
#include <span>
#include <vector>

#include "net/Network.h"
#include "netmpi/Cluster.h"

class TSynapseGather {
public:
    TSynapseGather(const net::TNetwork& network, TCluster& cluster);
    // This part's synapses that learn.
    const std::vector<std::uint8_t>& Plastic() const { return Mine; }
    // How many learn in the whole network.
    std::uint64_t PlasticCount() const { return Count; }
    // weights: one per synapse of this part.
    std::vector<double> PlasticWeights(std::span<const double> weights) const;
    std::vector<double> Weights(std::span<const double> weights) const;
    // At a weight update: the mean plastic weight, summed in the whole
    // network's order (the same last bits on any number of processes), and
    // for a snapshot the plastic weights themselves.
    struct TUpdate {
        double Mean = 0;
        std::vector<double> Plastic;
    };
    TUpdate Update(std::span<const double> weights, bool snapshot) const;
    struct TListing {
        net::TSynapseList Synapses;
        std::vector<std::uint8_t> Plastic;
    };
    TListing Listing() const;

private:
    template <class Wire, class Value, class OnGroup>
    std::vector<Wire> Whole(Value value, bool plasticOnly, OnGroup onGroup) const;
    template <class Wire, class Value>
    std::vector<Wire> Whole(Value value, bool plasticOnly) const
    {
        return Whole<Wire>(value, plasticOnly, [](std::uint64_t, std::size_t) {});
    }
    const net::TNetwork& Net;
    TCluster& Cluster;
    std::vector<std::uint8_t> Mine;
    std::uint64_t Count = 0;
};
