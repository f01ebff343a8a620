#include "nettool/Learning.h"

#include <algorithm>

TLearning::TLearning(const net::TNetwork& network, const net::TPlasticity& rule, std::uint64_t snapshotEvery,
                     net::TPlasticityRecord& record, TCluster& cluster)
    : Net(network), Cluster(cluster), Every(snapshotEvery), MaxWeight(rule.MaxWeight), Record(record)
{
    Plastic = net::PlasticSynapses(network);
    Count = Cluster.Sum(std::uint64_t(std::count(Plastic.begin(), Plastic.end(), 1)));
    Record.Neurons = network.Neurons();
    Record.Every = rule.Every;
    Record.MaxWeight = rule.MaxWeight;
}

// A value of each synapse (or of each plastic one) of every part, on process
// 0 in the whole network's order: group by group, each part's synapses of the
// group in part order, since the parts hold ascending ranges of targets. The
// groups go in slices, each part saying how many of its synapses each holds.
template <class Wire, class Value, class OnGroup>
std::vector<Wire> TLearning::Whole(Value value, bool plasticOnly, OnGroup onGroup) const
{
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
                if (!plasticOnly || Plastic[k])
                    values.push_back(Wire(value(k)));
            counts.push_back(std::uint32_t(values.size() - before));
        }
        const std::vector<std::uint32_t> allCounts = Cluster.Gather(std::span<const std::uint32_t>(counts));
        const std::vector<Wire> allValues = Cluster.Gather(std::span<const Wire>(values));
        if (Cluster.Rank() != 0)
            continue;
        const std::size_t width = std::size_t(g1 - g0);
        for (std::size_t r = 0, from = 0; r < parts; ++r) {
            at[r] = from;
            for (std::size_t g = 0; g < width; ++g)
                from += allCounts[r * width + g];
        }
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

std::vector<double> TLearning::PlasticWeights(std::span<const double> weights) const
{
    if (Cluster.Size() > 1)
        return Whole<double>([&](std::uint64_t k) { return weights[k]; }, true);
    std::vector<double> kept;
    kept.reserve(Count);
    for (std::size_t k = 0; k < weights.size(); ++k)
        if (Plastic[k])
            kept.push_back(weights[k]);
    return kept;
}

void TLearning::Histogram(std::uint64_t step, std::span<const double> weights, const std::uint8_t* plastic)
{
    if (!Record.Histograms.empty() && Record.Histograms.back().Step == step)
        return;
    net::TPlasticityRecord::THistogram h;
    h.Step = step;
    h.Counts.assign(net::TPlasticityRecord::HistogramBins, 0);
    for (std::size_t k = 0; k < weights.size(); ++k)
        if (!plastic || plastic[k]) {
            const double at = weights[k] / MaxWeight * net::TPlasticityRecord::HistogramBins;
            ++h.Counts[std::size_t(std::clamp(at, 0.0, double(net::TPlasticityRecord::HistogramBins - 1)))];
        }
    Record.Histograms.push_back(std::move(h));
}

bool TLearning::Start(bool fresh)
{
    if (!fresh)
        return true; // the listing and the first snapshot are in the file already
    const net::TSynapses& s = Net.Synapses;
    const std::vector<double> weights(s.Weight.begin(), s.Weight.end());
    if (Cluster.Size() == 1) {
        const net::TSynapseList list = net::ListSynapses(Net);
        if (!Writer->Synapses(list.Pre, list.Post, list.Delay, Plastic))
            return false;
    } else {
        // Each synapse's source and delay follow from its group; its target
        // and its flag are gathered.
        const std::uint32_t first = Net.First, D = s.MaxDelay;
        std::vector<std::uint32_t> pre;
        std::vector<std::uint16_t> delay;
        const std::vector<std::uint32_t> post = Whole<std::uint32_t>(
            [&](std::uint64_t k) { return first + s.Target[k]; }, false,
            [&](std::uint64_t g, std::size_t n) {
                pre.insert(pre.end(), n, std::uint32_t(g / D));
                delay.insert(delay.end(), n, std::uint16_t(g % D + 1));
            });
        const std::vector<std::uint32_t> flags
            = Whole<std::uint32_t>([&](std::uint64_t k) { return Plastic[k]; }, false);
        const std::vector<std::uint8_t> plastic(flags.begin(), flags.end());
        if (Cluster.Rank() == 0 && !Writer->Synapses(pre, post, delay, plastic))
            return false;
    }
    const std::vector<double> plastic = PlasticWeights(weights);
    if (Cluster.Rank() != 0)
        return true;
    Histogram(0, plastic, nullptr);
    return !Every || Writer->Snapshot(0, plastic);
}

bool TLearning::Updated(std::uint64_t step, std::span<const double> weights)
{
    // Alone, this part is the whole network: its weights are copied only for
    // a snapshot. The mean sums them in the whole network's order either
    // way, for the same last bits on any number of processes.
    const bool snapshot = Every && step % Every == 0, gathered = Cluster.Size() > 1 || snapshot;
    const std::vector<double> plastic = gathered ? PlasticWeights(weights) : std::vector<double>();
    if (Cluster.Rank() != 0) {
        Pending = 0;
        return true;
    }
    double sum = 0;
    if (gathered)
        for (const double w : plastic)
            sum += w;
    else
        for (std::size_t k = 0; k < weights.size(); ++k)
            if (Plastic[k])
                sum += weights[k];
    const double mean = Count ? sum / double(Count) : 0;
    Record.MeanWeight.push_back(mean);
    Record.Spikes.push_back(Pending);
    const bool ok = Writer->Update(step, mean, Pending);
    Pending = 0;
    if (!snapshot)
        return ok;
    Histogram(step, plastic, nullptr);
    return ok && Writer->Snapshot(step, plastic);
}

bool TLearning::Finish(std::uint64_t step, std::span<const double> weights)
{
    if (Cluster.Size() == 1) {
        Histogram(step, weights, Plastic.data());
        return Writer->FinalWeights(weights);
    }
    // One whole array at a time on process 0.
    if (const std::vector<double> plastic = PlasticWeights(weights); Cluster.Rank() == 0)
        Histogram(step, plastic, nullptr);
    const std::vector<double> all = Whole<double>([&](std::uint64_t k) { return weights[k]; }, false);
    return Cluster.Rank() != 0 || Writer->FinalWeights(all);
}
