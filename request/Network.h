#pragma once
// A network run's fields, zandor-net's and zandor.network's, as the network
// rows of the option table set them, and the rules between them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/Network.h"
#include "net/Plasticity.h"
#include "request/Error.h"

namespace zandor {

struct TNetRequest {
    std::string Model = "izh2003";
    std::uint64_t Neurons = net::DefaultNeurons;
    std::uint64_t InDegree = net::DefaultInDegree;
    std::uint64_t MaxDelay = 1;
    std::uint64_t Seed = net::DefaultSeed;
    std::uint64_t Duration = net::DefaultDuration;
    // Where the cells and the synapses come from: the tool's files, the
    // module's tables by their keywords.
    std::string Cells, Edges;
    std::string Out, Raster, Weights, Checkpoint, Resume;
    bool RecordV = false, RecordU = false;
    std::vector<std::uint32_t> Of;
    bool Progress = true, DryRun = false, Timing = false;
    // Whether the synapses from excitatory neurons learn; unset, spnet's do.
    std::optional<bool> Stdp;
    net::TPlasticity Rule;
    std::uint64_t SnapshotEvery = 0; // s; 0: no snapshots
    double CheckpointEvery = 0;      // minutes; 0: only when interrupted
    std::uint64_t RasterFrom = 0;
    // The module hands back as arrays what the tool writes to --out.
    bool InMemory = false;

    // What was given, for the rules between fields.
    struct {
        bool Model = false, Neurons = false, InDegree = false, MaxDelay = false, Duration = false;
        std::string Learning; // the first field given that only learning synapses take
    } Given;

    bool Plastic() const { return Stdp.value_or(Model == "spnet"); }
    bool Files() const { return !Cells.empty() || !Edges.empty(); }
};

// The rules between a network's fields, once every one is given.
TError CheckNetwork(const TNetRequest& net);

} // namespace zandor
