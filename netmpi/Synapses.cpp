/*
 * Brings the synapse data that is spread over the processes together on process 0, in one order
 * for the whole network. Whole does the gathering, slice by slice, and the public methods choose
 * which value of each synapse it sends. With one process the data is taken straight from the local
 * arrays. With more, each method that gathers must be called by all processes in the same order,
 * and those other than 0 get empty lists.
 */
#include "netmpi/Synapses.h"

#include <algorithm>

// Mine flags this part's plastic synapses, while Count is their number over all parts. The sum is
// collective, so each process must construct its gatherer.
TSynapseGather::TSynapseGather(const net::TNetwork& network, TCluster& cluster)
    : Net(network), Cluster(cluster), Mine(net::PlasticSynapses(network))
{
    Count = Cluster.Sum(std::uint64_t(std::count(Mine.begin(), Mine.end(), 1)));
}

// Group by group, each part's synapses of the group in part order, since the
// parts hold ascending ranges of targets. The groups go in slices, each part
// saying how many of its synapses each holds.
template <class Wire, class Value, class OnGroup>
std::vector<Wire> TSynapseGather::Whole(Value value, bool plasticOnly, OnGroup onGroup) const
{
    // Bounds what one gather holds at a time. All parts must have the same number of groups, or
    // they would make different numbers of collective calls.
    constexpr std::uint64_t Slice = 1u << 16;
    const net::TSynapses& s = Net.Synapses;
    const std::uint64_t groups = s.GroupStart.empty() ? 0 : s.GroupStart.size() - 1;
    const std::size_t parts = std::size_t(Cluster.Size());
    std::vector<Wire> whole, values;
    std::vector<std::uint32_t> counts;
    std::vector<std::size_t> at(parts);
    for (std::uint64_t g0 = 0; g0 < groups; g0 += Slice) {
        const std::uint64_t g1 = std::min(groups, g0 + Slice);
        counts.clear();
        values.clear();
        for (std::uint64_t g = g0; g < g1; ++g) {
            const std::size_t before = values.size();
            for (std::uint64_t k = s.GroupStart[g]; k < s.GroupStart[g + 1]; ++k)
                if (!plasticOnly || Mine[k])
                    values.push_back(Wire(value(k)));
            // Empty groups are counted too, so each part sends exactly one count per group and
            // allCounts can be read as rows of equal width.
            counts.push_back(std::uint32_t(values.size() - before));
        }
        const std::vector<std::uint32_t> allCounts = Cluster.Gather(std::span<const std::uint32_t>(counts));
        const std::vector<Wire> allValues = Cluster.Gather(std::span<const Wire>(values));
        // The others go on to the next slice rather than return, as process 0 needs their part of
        // each gather.
        if (Cluster.Rank() != 0)
            continue;
        const std::size_t width = std::size_t(g1 - g0);
        // Finds where each part's values start. With two groups and counts 2, 1 from part 0 and 3,
        // 0 from part 1, at becomes 0 and 3.
        for (std::size_t r = 0, from = 0; r < parts; ++r) {
            at[r] = from;
            for (std::size_t g = 0; g < width; ++g)
                from += allCounts[r * width + g];
        }
        // Turns part order into group order: in that example group 0 takes two values of part 0
        // and three of part 1, then group 1 the last one of part 0.
        for (std::size_t g = 0; g < width; ++g)
            for (std::size_t r = 0; r < parts; ++r) {
                const std::size_t n = allCounts[r * width + g];
                whole.insert(whole.end(), allValues.begin() + std::ptrdiff_t(at[r]),
                             allValues.begin() + std::ptrdiff_t(at[r] + n));
                at[r] += n;
                onGroup(g0 + g, n);
            }
    }
    return whole;
}

// The weights must be in the order of the local synapses, since k indexes both them and Mine.
std::vector<double> TSynapseGather::PlasticWeights(std::span<const double> weights) const
{
    if (Cluster.Size() > 1)
        return Whole<double>([&](std::uint64_t k) { return weights[k]; }, true);
    std::vector<double> kept;
    kept.reserve(Count);
    for (std::size_t k = 0; k < weights.size(); ++k)
        if (Mine[k])
            kept.push_back(weights[k]);
    return kept;
}

std::vector<double> TSynapseGather::Weights(std::span<const double> weights) const
{
    if (Cluster.Size() == 1)
        return {weights.begin(), weights.end()};
    return Whole<double>([&](std::uint64_t k) { return weights[k]; }, false);
}

TSynapseGather::TUpdate TSynapseGather::Update(std::span<const double> weights, bool snapshot) const
{
    // Alone, the part is the whole network: its weights are copied only for
    // a snapshot.
    TUpdate u;
    const bool gathered = Cluster.Size() > 1 || snapshot;
    if (gathered)
        u.Plastic = PlasticWeights(weights);
    // Placed after the gathering, which needs all processes; only process 0 has the values to work
    // out the mean.
    if (Cluster.Rank() != 0)
        return u;
    double sum = 0;
    if (gathered)
        for (const double w : u.Plastic)
            sum += w;
    else
        for (std::size_t k = 0; k < weights.size(); ++k)
            if (Mine[k])
                sum += weights[k];
    // Count covers the whole network, as the sum does here. Without plastic synapses the mean is 0
    // instead of a division by zero.
    u.Mean = Count ? sum / double(Count) : 0;
    if (!snapshot)
        u.Plastic = {};
    return u;
}

TSynapseGather::TListing TSynapseGather::Listing() const
{
    if (Cluster.Size() == 1)
        return {net::ListSynapses(Net), Mine};
    // Each synapse's source and delay follow from its group; its target and
    // its flag are gathered.
    const net::TSynapses& s = Net.Synapses;
    const std::uint32_t first = Net.First, D = s.MaxDelay;
    TListing l;
    net::TSynapseList& list = l.Synapses;
    // Targets are stored relative to the part's first neuron, so first makes them whole-network
    // numbers. A group is one source and one delay: with D = 20, group 45 is source 2 and delay 6.
    // The callback runs on process 0 alone, so Pre and Delay grow in step with Post.
    list.Post = Whole<std::uint32_t>([&](std::uint64_t k) { return first + s.Target[k]; }, false,
                                     [&](std::uint64_t g, std::size_t n) {
                                         list.Pre.insert(list.Pre.end(), n, std::uint32_t(g / D));
                                         list.Delay.insert(list.Delay.end(), n, std::uint16_t(g % D + 1));
                                     });
    // A second pass over the same synapses with the same filter, so flag i belongs to synapse i of
    // the list. The flags travel as 32-bit words, a type that Gather takes.
    const std::vector<std::uint32_t> flags = Whole<std::uint32_t>([&](std::uint64_t k) { return Mine[k]; }, false);
    l.Plastic.assign(flags.begin(), flags.end());
    return l;
}
