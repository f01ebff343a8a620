/*
 * Passes a learning run's weights from the engine to the output file and to the record the
 * pictures are drawn from. WriteTo must come before Start, then Updated follows each weight update
 * and Finish ends the run. The gathering calls are collective: every process must reach them in
 * the same order, so the rank is tested only after them.
 */
#include "nettool/Learning.h"

#include <algorithm>

TLearning::TLearning(const net::TNetwork& network, const net::TPlasticity& rule, std::uint64_t snapshotEvery,
                     net::TPlasticityRecord& record, TCluster& cluster)
    : Net(network), Cluster(cluster), Synapses(network, cluster), Every(snapshotEvery), MaxWeight(rule.MaxWeight),
      Record(record)
{
    Record.Neurons = network.Neurons();
    Record.Every = rule.Every;
    Record.MaxWeight = rule.MaxWeight;
}

void TLearning::Histogram(std::uint64_t step, std::span<const double> weights, const std::uint8_t* plastic)
{
    // A run that ends on a snapshot step has that histogram already, from Updated or from a
    // resumed record; Finish must not add it twice.
    if (!Record.Histograms.empty() && Record.Histograms.back().Step == step)
        return;
    net::TPlasticityRecord::THistogram h;
    h.Step = step;
    h.Counts.assign(net::TPlasticityRecord::HistogramBins, 0);
    for (std::size_t k = 0; k < weights.size(); ++k)
        if (!plastic || plastic[k]) {
            // Half of MaxWeight falls in the middle bin. MaxWeight itself would give an index one
            // past the end, so it is clamped into the last; clamping comes before the cast because
            // a negative double has no valid std::size_t.
            const double at = weights[k] / MaxWeight * net::TPlasticityRecord::HistogramBins;
            ++h.Counts[std::size_t(std::clamp(at, 0.0, double(net::TPlasticityRecord::HistogramBins - 1)))];
        }
    Record.Histograms.push_back(std::move(h));
}

bool TLearning::Start(bool fresh)
{
    if (!fresh)
        return true; // the listing and the first snapshot are in the file already
    const TSynapseGather::TListing l = Synapses.Listing();
    if (Cluster.Rank() == 0 && !Writer->Synapses(l.Synapses.Pre, l.Synapses.Post, l.Synapses.Delay, l.Plastic))
        return false;
    const std::vector<double> weights(Net.Synapses.Weight.begin(), Net.Synapses.Weight.end());
    const std::vector<double> plastic = Synapses.PlasticWeights(weights);
    if (Cluster.Rank() != 0)
        return true;
    Histogram(0, plastic, nullptr);
    return !Every || Writer->Snapshot(0, plastic);
}

bool TLearning::Updated(std::uint64_t step, std::span<const double> weights)
{
    const bool snapshot = Every && step % Every == 0;
    const TSynapseGather::TUpdate u = Synapses.Update(weights, snapshot);
    if (Cluster.Rank() != 0) {
        // Spikes counts on every process, so the period is closed here too.
        Pending = 0;
        return true;
    }
    Record.MeanWeight.push_back(u.Mean);
    Record.Spikes.push_back(Pending);
    const bool ok = Writer->Update(step, u.Mean, Pending);
    Pending = 0;
    if (!snapshot)
        return ok;
    Histogram(step, u.Plastic, nullptr);
    return ok && Writer->Snapshot(step, u.Plastic);
}

bool TLearning::Finish(std::uint64_t step, std::span<const double> weights)
{
    if (Cluster.Size() == 1) {
        // With one process the weights are whole already: the mask picks out the plastic ones and
        // no copy is gathered.
        Histogram(step, weights, Synapses.Plastic().data());
        return Writer->FinalWeights(weights);
    }
    // One whole array at a time on process 0.
    if (const std::vector<double> plastic = Synapses.PlasticWeights(weights); Cluster.Rank() == 0)
        Histogram(step, plastic, nullptr);
    const std::vector<double> all = Synapses.Weights(weights);
    return Cluster.Rank() != 0 || Writer->FinalWeights(all);
}
