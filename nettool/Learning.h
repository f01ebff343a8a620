#pragma once
// What the tool keeps of a run whose synapses learn: the synapses' listing
// once, after each weight update the mean plastic weight and the period's
// spikes, the plastic weights and their histogram at the snapshots, and all
// weights at the end.
#include <cstdint>
#include <span>
#include <vector>

#include "net/Network.h"
#include "net/Plasticity.h"
#include "nettool/Output.h"

class TLearning {
public:
    // snapshotEvery: ms between snapshots (0: none; the histograms are then
    // taken at the start and the end only).
    TLearning(const net::TNetwork& network, const net::TPlasticity& rule, std::uint64_t snapshotEvery,
              net::TPlasticityRecord& record);
    void WriteTo(TSpikeWriter& writer) { Writer = &writer; }
    std::uint64_t PlasticSynapses() const { return Count; }
    // The listing and, for a run from the start, the first snapshot.
    bool Start(bool fresh);
    void Spikes(std::uint64_t n) { Pending += n; }
    bool Updated(std::uint64_t step, std::span<const double> weights);
    bool Finish(std::uint64_t step, std::span<const double> weights);
    std::uint64_t Pending = 0; // spikes since the last update

private:
    void Histogram(std::uint64_t step, std::span<const double> weights);
    std::vector<double> PlasticOf(std::span<const double> weights) const;
    const net::TNetwork& Net;
    std::vector<std::uint8_t> Plastic; // per synapse
    std::uint64_t Count = 0, Every;
    double MaxWeight;
    TSpikeWriter* Writer = nullptr;
    net::TPlasticityRecord& Record;
};
