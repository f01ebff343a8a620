#pragma once
// Spike-timing-dependent plasticity of the plastic synapses, after the 2006
// polychronization network: each neuron has a potentiation and a depression
// trace, set on its spike and decaying every ms; a synapse's change
// accumulates between the periodic weight updates.
#include <cstdint>
#include <vector>

namespace net {

struct TPlasticity {
    bool On = false;
    double Potentiation = 0.1;     // a neuron's potentiation trace right after its spike
    double Depression = 0.12;      // its depression trace right after its spike
    double TraceDecay = 0.95;      // both traces' factor per ms
    double Drift = 0.01;           // added to every plastic weight at each update
    double AccumulatorDecay = 0.9; // a change's factor after each update
    double MaxWeight = 10;         // plastic weights stay in [0, MaxWeight]
    std::uint64_t Every = 1000;    // ms between weight updates
};

// What the pictures of a plastic run show, gathered as it runs: the mean
// plastic weight and the spike count of every update period, and the
// weights' histogram at each snapshot.
struct TPlasticityRecord {
    std::uint64_t Neurons = 0;
    std::uint64_t Every = 1000;    // ms per period
    double MaxWeight = 10;         // the histograms' bins cover [0, MaxWeight]
    std::vector<double> MeanWeight;      // after the update that ends each period
    std::vector<std::uint64_t> Spikes;   // in each period
    struct THistogram {
        std::uint64_t Step = 0;             // the ms the weights were taken at (the end of a period)
        std::vector<std::uint64_t> Counts;  // HistogramBins equal bins over [0, MaxWeight]
    };
    static constexpr unsigned HistogramBins = 50;
    std::vector<THistogram> Histograms;
};

} // namespace net
