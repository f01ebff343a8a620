#pragma once
// A network of Izhikevich's simple model: the cells as arrays of each
// variable, the synapses grouped by source in compressed rows, and within a
// source by delay, each (source, delay) group sorted by target.
#include <cstdint>
#include <vector>

namespace net {

struct TCells {
    std::vector<double> A, B, C, D, V0, U0, Sigma, Current;
    std::size_t Size() const { return A.size(); }
    void Resize(std::size_t n);
};

struct TSynapses {
    std::uint32_t MaxDelay = 1;
    // Group g = source * MaxDelay + (delay - 1) holds [GroupStart[g], GroupStart[g + 1]).
    std::vector<std::uint64_t> GroupStart;
    std::vector<std::uint32_t> Target;
    std::vector<float> Weight;
    std::uint64_t Size() const { return Target.size(); }
};

struct TNetwork {
    TCells Cells;
    TSynapses Synapses;
    bool Noisy = false; // any sigma not 0
};

// Edges as given (a file, Python arrays), before they are checked.
struct TEdges {
    std::vector<std::int64_t> Pre, Post, Delay;
    std::vector<double> Weight;
};

enum TNetErrorCode {
    neOk,
    neTooBig, // Bytes needed, Available
    neNoNeurons,
    neCellNotFinite, // Row, Field (0 a ... 7 current)
    nePre,           // Row: pre not a neuron
    nePost,          // Row
    neDelay,         // Row: below 1 or above MaxDelayLimit
    neWeight,        // Row: not finite
    neInDegree,      // in-degree above neurons - 1
};

struct TNetError {
    TNetErrorCode Code = neOk;
    std::uint64_t Row = 0; // edge or cell row, from 0
    int Field = 0;
    std::uint64_t Bytes = 0, Available = 0;
    explicit operator bool() const { return Code != neOk; }
};

constexpr std::uint32_t MaxDelayLimit = 10000;
constexpr std::uint64_t MaxNeurons = 0xffffffffull;

// What a run of this size holds at its peak (network, input ring, builder's
// scratch), worked out before anything is allocated.
std::uint64_t BytesNeeded(std::uint64_t neurons, std::uint64_t synapses, std::uint32_t maxDelay);
// Memory this machine can give now (MemAvailable), or a large number where unknown.
std::uint64_t AvailableBytes();

// The 2003 paper's network at n neurons (80% excitatory, all-to-all, weights
// scaled by 1000 / n).
TNetError BuildIzh2003(std::uint32_t n, std::uint64_t seed, TNetwork& net, std::uint64_t available);
// n neurons of the same recipe, each with k distinct other sources, weights
// scaled by 1000 / k, delays uniform in 1..maxDelay.
TNetError BuildRandom(std::uint32_t n, std::uint32_t k, std::uint32_t maxDelay, std::uint64_t seed, TNetwork& net,
                      std::uint64_t available);
// Any network: the cells (their U0 may be NaN for b * v0) and the edges
// (Delay may be empty for all 1).
TNetError BuildFromTables(TCells cells, const TEdges& edges, TNetwork& net, std::uint64_t available);

} // namespace net
