#pragma once
// What the network's picture shows, as numbers: the spikes (or, past a
// limit, their density on a grid), the population rate per ms, its power
// spectrum and the power in the alpha and gamma bands. Gathered step by step
// from the run, so memory stays that of the grid and one count per ms.
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

namespace net {

// Past this many spikes the raster is a density image: one marker per spike
// would be a solid smear on screen and tens of megabytes in SVG.
constexpr std::uint64_t RasterMarkerLimit = 300'000;
// The rate is kept per ms; this bounds it to 40 MB.
constexpr std::uint64_t RasterMaxSteps = 10'000'000;

struct TBand {
    double From, To; // Hz
};
constexpr TBand AlphaBand{8, 13}, GammaBand{30, 80};

// In-place radix-2 FFT (x.size() a power of two): X_k = sum x_t e^(-2 pi i k t / n).
void Fft(std::vector<std::complex<double>>& x);

struct TSpectrum {
    double BinHz = 0;          // frequency of bin k is k * BinHz
    std::vector<double> Power; // one-sided density, (rate unit)^2 / Hz, bins 0..n/2
    // Power summed over the bins inside band, times the bin width.
    double BandPower(TBand band) const;
    // The same over every bin but 0 (the mean is taken out anyway).
    double TotalPower() const;
    // The frequency of the largest bin inside band.
    double PeakHz(TBand band) const;
};

// Welch's estimate of rate, sampled every 1 ms: Hann windows of up to
// 1000 samples, half overlapping, each zero-padded to a power of two, its
// own mean taken out; the windows' periodograms averaged.
TSpectrum RateSpectrum(std::span<const double> rate);

// The raster's data, gathered from the run's steps.
class TRasterCollector {
public:
    // cols x rows: the density grid over steps x neurons.
    TRasterCollector(std::uint64_t steps, std::uint64_t neurons, std::uint32_t cols, std::uint32_t rows,
                     std::uint64_t markerLimit = RasterMarkerLimit);
    void Add(std::uint64_t step, std::span<const std::uint32_t> spikes);

    std::uint64_t Steps() const { return StepCount; }
    std::uint64_t Neurons() const { return NeuronCount; }
    std::uint64_t SpikeCount() const { return Count; }
    // True once the spikes passed the limit: Spikes() is then empty and
    // the picture draws Density().
    bool AsDensity() const { return Count > Limit; }
    // (step, neuron) of each spike, in order, while under the limit.
    const std::vector<std::pair<std::uint64_t, std::uint32_t>>& Spikes() const { return Kept; }
    // Spikes per cell, column by column of time (col * rows + row; row 0 the
    // lowest neurons).
    const std::vector<std::uint32_t>& Density() const { return Grid; }
    std::uint32_t Cols() const { return GridCols; }
    std::uint32_t Rows() const { return GridRows; }
    // Spikes per ms, per step.
    std::vector<double> Rate() const;

private:
    std::uint64_t StepCount, NeuronCount, Limit, Count = 0;
    std::uint32_t GridCols, GridRows;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> Kept;
    std::vector<std::uint32_t> Grid;
    std::vector<std::uint32_t> PerStep;
};

} // namespace net
