/*
 * Turns a per-millisecond rate series into a one-sided power spectrum, and gathers spikes into a
 * raster with bounded storage. RateSpectrum cuts the series into half-overlapping windows, runs
 * each through Fft and averages the results; the TSpectrum methods then read power or a peak from
 * those bins. TRasterCollector is fed step by step through Add, and its Rate gives a series in the
 * form RateSpectrum takes.
 */
#include "net/Rhythm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace net {

namespace {

constexpr double SamplesPerSecond = 1000; // one per 1 ms step
constexpr std::size_t WindowSamples = 1000;

std::size_t PowerOfTwoAtLeast(std::size_t n)
{
    std::size_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}

} // namespace

// Works in place and needs a power-of-two length, since the butterflies halve the array down to
// pairs.
void Fft(std::vector<std::complex<double>>& x)
{
    const std::size_t n = x.size();
    // Here j is i with its bits reversed, stepped by a carry running down from the top bit: for n
    // = 8, i = 1 gives j = 4. Testing i < j swaps a pair once, not back again.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len *= 2) {
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
                w *= step;
            }
        }
    }
}

double TSpectrum::BandPower(TBand band) const
{
    double sum = 0;
    for (std::size_t k = 0; k < Power.size(); ++k)
        if (k * BinHz >= band.From && k * BinHz <= band.To)
            sum += Power[k];
    return sum * BinHz;
}

// Starts at bin 1, so the constant part does not count.
double TSpectrum::TotalPower() const
{
    double sum = 0;
    for (std::size_t k = 1; k < Power.size(); ++k)
        sum += Power[k];
    return sum * BinHz;
}

double TSpectrum::PeakHz(TBand band) const
{
    std::size_t best = 0;
    // An in-band bin replaces bin 0 whatever its power, so 0 Hz comes back only when no higher bin
    // lies in the band.
    for (std::size_t k = 0; k < Power.size(); ++k)
        if (k * BinHz >= band.From && k * BinHz <= band.To && (best == 0 || Power[k] > Power[best]))
            best = k;
    return double(best) * BinHz;
}

TSpectrum RateSpectrum(std::span<const double> rate)
{
    TSpectrum s;
    if (rate.empty())
        return s;
    const std::size_t width = std::min(rate.size(), WindowSamples), hop = std::max<std::size_t>(1, width / 2);
    const std::size_t n = PowerOfTwoAtLeast(width);
    s.BinHz = SamplesPerSecond / double(n);
    s.Power.assign(n / 2 + 1, 0);
    std::vector<double> hann(width, 1);
    // A single sample keeps weight 1; the formula would give 0, and the division by windowEnergy
    // would fail.
    if (width > 1)
        for (std::size_t t = 0; t < width; ++t)
            hann[t] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(t) / double(width));
    double windowEnergy = 0;
    for (double w : hann)
        windowEnergy += w * w;
    std::size_t windows = 0;
    std::vector<std::complex<double>> x(n);
    // Samples after the last full window are left out: 1999 samples give windows at 0 and 500. As
    // width never exceeds the series, at least one window runs.
    for (std::size_t from = 0; from + width <= rate.size(); from += hop, ++windows) {
        double mean = 0;
        for (std::size_t t = 0; t < width; ++t)
            mean += rate[from + t];
        mean /= double(width);
        std::fill(x.begin(), x.end(), 0);
        for (std::size_t t = 0; t < width; ++t)
            x[t] = hann[t] * (rate[from + t] - mean);
        Fft(x);
        for (std::size_t k = 0; k < s.Power.size(); ++k) {
            // One-sided: every bin but 0 and n/2 stands for its mirror too.
            const double both = k == 0 || 2 * k == n ? 1 : 2;
            s.Power[k] += both * std::norm(x[k]) / (SamplesPerSecond * windowEnergy);
        }
    }
    for (double& p : s.Power)
        p /= double(windows);
    return s;
}

TRasterCollector::TRasterCollector(std::uint64_t steps, std::uint64_t neurons, std::uint32_t cols,
                                   std::uint32_t rows, std::uint64_t markerLimit)
    : StepCount(steps), NeuronCount(neurons), Limit(markerLimit), GridCols(cols), GridRows(rows),
      Grid(std::size_t(cols) * rows, 0), PerStep(steps, 0)
{}

void TRasterCollector::Add(std::uint64_t step, std::span<const std::uint32_t> spikes)
{
    // Also keeps a zero StepCount from reaching the division below.
    if (step >= StepCount)
        return;
    PerStep[step] += std::uint32_t(spikes.size());
    const std::uint64_t col = step * GridCols / StepCount;
    for (std::uint32_t n : spikes) {
        const std::uint64_t row = std::uint64_t(n) * GridRows / NeuronCount;
        ++Grid[col * GridRows + row];
    }
    Count += spikes.size();
    // Count never falls, so the list stays empty from then on, while the grid and PerStep, updated
    // above, remain complete.
    if (Count > Limit) {
        // Past the limit the grid alone is drawn: the list goes.
        std::vector<std::pair<std::uint64_t, std::uint32_t>>().swap(Kept);
        return;
    }
    for (std::uint32_t n : spikes)
        Kept.emplace_back(step, n);
}

std::vector<double> TRasterCollector::Rate() const { return {PerStep.begin(), PerStep.end()}; }

} // namespace net
