/*
 * Supplies what the network tests share: cells, edge tables, and runs recorded for comparison.
 * RestingCells and Edges fill the column tables from which a test builds a network. Spikes then
 * runs it into a fresh TKeepSink and returns (step, neuron) pairs, so two runs compare with ==,
 * order included.
 */
#pragma once
// Small networks written out as tables, and a sink that keeps the spikes.
#include <cstdint>
#include <utility>
#include <vector>

#include "net/Engine.h"
#include "net/Network.h"

using TSpike = std::pair<std::uint64_t, std::uint32_t>; // step, neuron

class TKeepSink : public net::TStepSink {
public:
    std::vector<TSpike> Spikes;
    std::vector<double> V; // of the first recorded neuron, per step
    bool Step(std::uint64_t step, std::span<const std::uint32_t> spikes, std::span<const double> v,
              std::span<const double>) override
    {
        for (std::uint32_t n : spikes)
            Spikes.emplace_back(step, n);
        if (!v.empty())
            V.push_back(v[0]);
        // True lets the run go on; a sink that returns false ends it early.
        return true;
    }
};

// Regular-spiking cells at rest, quiet without input.
inline net::TCells RestingCells(std::size_t n)
{
    net::TCells c;
    c.Resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        c.A[i] = 0.02, c.B[i] = 0.2, c.C[i] = -65, c.D[i] = 8;
        // U0 is B * V0, 0.2 * -65 = -13, so it must change with them. With Sigma and Current at 0,
        // only synapses or a changed V0 can make the cell fire.
        c.V0[i] = -65, c.U0[i] = -13, c.Sigma[i] = 0, c.Current[i] = 0;
    }
    return c;
}

struct TEdge {
    std::int64_t Pre, Post;
    double Weight;
    std::int64_t Delay;
};

inline net::TEdges Edges(const std::vector<TEdge>& list)
{
    net::TEdges e;
    for (const TEdge& x : list) {
        e.Pre.push_back(x.Pre);
        e.Post.push_back(x.Post);
        e.Weight.push_back(x.Weight);
        e.Delay.push_back(x.Delay);
    }
    return e;
}

inline std::vector<TSpike> Spikes(const net::TNetwork& network, std::uint64_t steps, unsigned jobs = 1,
                                  std::uint64_t seed = 1)
{
    TKeepSink sink;
    net::TRunSettings s;
    s.Steps = steps;
    s.Jobs = jobs;
    s.Seed = seed;
    net::Simulate(network, s, sink);
    return sink.Spikes;
}
