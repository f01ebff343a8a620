#include "nettool/Learning.h"

#include <algorithm>

TLearning::TLearning(const net::TNetwork& network, const net::TPlasticity& rule, std::uint64_t snapshotEvery,
                     net::TPlasticityRecord& record)
    : Net(network), Every(snapshotEvery), MaxWeight(rule.MaxWeight), Record(record)
{
    Plastic = net::PlasticSynapses(network);
    Count = std::uint64_t(std::count(Plastic.begin(), Plastic.end(), 1));
    Record.Neurons = network.Neurons();
    Record.Every = rule.Every;
    Record.MaxWeight = rule.MaxWeight;
}

std::vector<double> TLearning::PlasticOf(std::span<const double> weights) const
{
    std::vector<double> kept;
    kept.reserve(Count);
    for (std::size_t k = 0; k < weights.size(); ++k)
        if (Plastic[k])
            kept.push_back(weights[k]);
    return kept;
}

void TLearning::Histogram(std::uint64_t step, std::span<const double> weights)
{
    if (!Record.Histograms.empty() && Record.Histograms.back().Step == step)
        return;
    net::TPlasticityRecord::THistogram h;
    h.Step = step;
    h.Counts.assign(net::TPlasticityRecord::HistogramBins, 0);
    for (std::size_t k = 0; k < weights.size(); ++k)
        if (Plastic[k]) {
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
    const net::TSynapseList list = net::ListSynapses(Net);
    if (!Writer->Synapses(list.Pre, list.Post, list.Delay, Plastic))
        return false;
    const std::vector<double> weights(s.Weight.begin(), s.Weight.end());
    Histogram(0, weights);
    return !Every || Writer->Snapshot(0, PlasticOf(weights));
}

bool TLearning::Updated(std::uint64_t step, std::span<const double> weights)
{
    double sum = 0;
    for (std::size_t k = 0; k < weights.size(); ++k)
        if (Plastic[k])
            sum += weights[k];
    const double mean = Count ? sum / double(Count) : 0;
    Record.MeanWeight.push_back(mean);
    Record.Spikes.push_back(Pending);
    const bool ok = Writer->Update(step, mean, Pending);
    Pending = 0;
    if (!Every || step % Every != 0)
        return ok;
    Histogram(step, weights);
    return ok && Writer->Snapshot(step, PlasticOf(weights));
}

bool TLearning::Finish(std::uint64_t step, std::span<const double> weights)
{
    Histogram(step, weights);
    return Writer->FinalWeights(weights);
}
