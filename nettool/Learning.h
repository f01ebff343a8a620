#pragma once
// What the tool keeps of a run whose synapses learn: the synapses' listing
// once, after each weight update the mean plastic weight and the period's
// spikes, the plastic weights and their histogram at the snapshots, and all
// weights at the end. Spread over processes, each holds its part's synapses
// and process 0 gathers the whole network's, in its order, only to write them.
#include <cstdint>
#include <span>
#include <vector>

#include "net/Network.h"
#include "net/Plasticity.h"
#include "netmpi/Cluster.h"
#include "netmpi/Synapses.h"
#include "nettool/Output.h"

class TLearning {
public:
    // snapshotEvery: ms between snapshots (0: none; the histograms are then
    // taken at the start and the end only). Every process makes one.
    TLearning(const net::TNetwork& network, const net::TPlasticity& rule, std::uint64_t snapshotEvery,
              net::TPlasticityRecord& record, TCluster& cluster);
    void WriteTo(TSpikeWriter& writer) { Writer = &writer; }
    // The whole network's.
    std::uint64_t PlasticSynapses() const { return Synapses.PlasticCount(); }
    // The listing and, for a run from the start, the first snapshot.
    // Each is done by every process at once; only process 0's result counts.
    bool Start(bool fresh);
    void Spikes(std::uint64_t n) { Pending += n; }
    bool Updated(std::uint64_t step, std::span<const double> weights);
    bool Finish(std::uint64_t step, std::span<const double> weights);
    std::uint64_t Pending = 0; // spikes since the last update

private:
    // plastic null: every weight given is a plastic one.
    void Histogram(std::uint64_t step, std::span<const double> weights, const std::uint8_t* plastic);
    const net::TNetwork& Net;
    TCluster& Cluster;
    TSynapseGather Synapses;
    std::uint64_t Every;
    double MaxWeight;
    TSpikeWriter* Writer = nullptr;
    net::TPlasticityRecord& Record;
};
