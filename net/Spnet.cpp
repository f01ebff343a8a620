/*
 * Draws a random network from the seed as two tables, one of cells and one of edges, and hands
 * both to BuildFromTables together with the part wanted. The checks of size and memory come first,
 * before the large tables are reserved. The edges of all n neurons are drawn whatever the part, so
 * processes with the same n and seed start from the same tables.
 */
#include "net/Spnet.h"

#include <algorithm>

#include "net/Rng.h"

namespace net {

TNetError BuildSpnet(std::uint32_t n, std::uint64_t seed, TNetwork& net, std::uint64_t available, TPart part,
                     const TStopFlag* stop)
{
    if (n < SpnetMinNeurons)
        return {neTooFew, SpnetMinNeurons};
    // Multiplied in 64 bits, since n * 4 can pass 32. The fraction is dropped: n = 126 gives 100
    // excitatory and 26 inhibitory neurons.
    const std::uint32_t excitatory = std::uint32_t(std::uint64_t(n) * 4 / 5);
    const std::uint64_t synapses = std::uint64_t(n) * SpnetOutDegree;
    // The part's synapses come to about its share: the in-degree is 100 on average.
    const std::uint64_t local = std::min<std::uint64_t>(part.Count, n - std::min<std::uint64_t>(part.First, n));
    if (TNetError e = CheckMemory({.Total = n,
                                   .Local = local,
                                   .Synapses = local * SpnetOutDegree,
                                   .MaxDelay = SpnetMaxDelay,
                                   .Maker = mkSpnet},
                                  available))
        return e;
    TCells cells;
    cells.Resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const bool exc = i < excitatory;
        cells.A[i] = exc ? 0.02 : 0.1;
        cells.B[i] = 0.2;
        cells.C[i] = -65;
        cells.D[i] = exc ? 8 : 2;
        cells.V0[i] = -65;
        cells.U0[i] = 0.2 * -65.0;
        cells.Sigma[i] = 0;
        cells.Current[i] = 0;
    }
    TEdges edges;
    edges.Pre.reserve(synapses);
    edges.Post.reserve(synapses);
    edges.Delay.reserve(synapses);
    edges.Weight.reserve(synapses);
    std::uint32_t chosen[SpnetOutDegree];
    for (std::uint32_t pre = 0; pre < n; ++pre) {
        if ((pre & 1023) == 0 && StopAsked(stop))
            return {neStopped};
        const bool exc = pre < excitatory;
        const std::uint32_t range = exc ? n : excitatory;
        std::uint32_t count = 0;
        // A rejected target still uses up its draw number, so the next try gets new random words.
        // The loop can end because range holds at least 100 neurons besides pre: at n = 125 an
        // inhibitory neuron takes all 100 excitatory ones.
        for (std::uint32_t draw = 0; count < SpnetOutDegree; ++draw) {
            const TDraw w = Draw(seed, rsTargets, pre, draw);
            const std::uint32_t post = Below(range, w[0], w[1]);
            if (post == pre || std::find(chosen, chosen + count, post) != chosen + count)
                continue;
            chosen[count++] = post;
        }
        for (std::uint32_t j = 0; j < SpnetOutDegree; ++j) {
            edges.Pre.push_back(pre);
            edges.Post.push_back(chosen[j]);
            // Five synapses at each delay: j = 0..4 gives 1 ms, j = 5..9 gives 2 and j = 95..99
            // gives 20.
            edges.Delay.push_back(exc ? j / (SpnetOutDegree / SpnetMaxDelay) + 1 : 1);
            edges.Weight.push_back(exc ? 6.0 : -5.0);
        }
    }
    if (TNetError e = BuildFromTables(std::move(cells), edges, net, available, part, stop))
        return e;
    net.Excitatory = excitatory;
    net.Kick = 20;
    return {};
}

} // namespace net
