// The numbers under the network's picture: the power of the population
// rate, and the raster's switch from dots to a density grid.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "net/Rhythm.h"

namespace {

// One sample per ms, so t / 1000 is in seconds. The offset gives the rate a mean, which must not
// show up as power.
std::vector<double> Sine(std::size_t ms, double hz, double amplitude, double offset = 5)
{
    std::vector<double> x(ms);
    for (std::size_t t = 0; t < ms; ++t)
        x[t] = offset + amplitude * std::sin(2 * std::numbers::pi * hz * double(t) / 1000 + 0.3);
    return x;
}

TEST(NetRatePower, FftIsTheDirectTransform)
{
    std::mt19937 random(7);
    std::normal_distribution<double> normal;
    for (std::size_t n : {1u, 2u, 8u, 64u}) {
        std::vector<std::complex<double>> x(n);
        for (auto& v : x)
            v = {normal(random), normal(random)};
        std::vector<std::complex<double>> fast = x;
        net::Fft(fast);
        for (std::size_t k = 0; k < n; ++k) {
            std::complex<double> sum = 0;
            // Bin k by definition, with a minus in the exponent and no division by n. From n = 8
            // on, a transform of the other sign or a scaled one would differ.
            for (std::size_t t = 0; t < n; ++t)
                sum += x[t] * std::polar(1.0, -2 * std::numbers::pi * double(k * t) / double(n));
            EXPECT_NEAR(std::abs(fast[k] - sum), 0, 1e-9) << "n " << n << ", bin " << k;
        }
    }
}

// A sine's spectrum peaks at its frequency, and its power (the area under
// the density) is its variance, A^2 / 2, whatever the run's length.
TEST(NetRatePower, SinePeaksAtItsFrequencyWithItsVariance)
{
    struct TCase {
        std::size_t Ms;
        double Hz, Amplitude;
    };
    // 62.5 Hz falls exactly on bin 64 (62.5 * 1024 / 1000), while 10 Hz lies at 10.24, between
    // bins. The run of 700 ms is shorter than one full window.
    const TCase cases[] = {{1000, 10, 3}, {1000, 40, 1}, {4000, 62.5, 2}, {700, 25, 1}, {3000, 200, 0.5}};
    for (const TCase& c : cases) {
        const net::TSpectrum s = net::RateSpectrum(Sine(c.Ms, c.Hz, c.Amplitude));
        SCOPED_TRACE(std::to_string(c.Ms) + " ms at " + std::to_string(c.Hz) + " Hz");
        EXPECT_EQ(s.BinHz, 1000.0 / 1024) << "windows of up to 1000 ms, padded";
        // The nearest bin is at most half a bin away: 10 Hz is nearest to bin 10, which stands for
        // 9.77 Hz.
        EXPECT_NEAR(s.PeakHz({0.5, 500}), c.Hz, s.BinHz / 2 + 1e-9);
        EXPECT_NEAR(s.TotalPower(), c.Amplitude * c.Amplitude / 2, 0.03 * c.Amplitude * c.Amplitude / 2);
        EXPECT_GT(s.BandPower({c.Hz - 3, c.Hz + 3}), 0.98 * s.TotalPower());
    }
}

TEST(NetRatePower, BandsTakeTheirRhythmsPower)
{
    std::vector<double> rate = Sine(2000, 10, 2);
    const std::vector<double> gamma = Sine(2000, 45, 1, 0);
    for (std::size_t t = 0; t < rate.size(); ++t)
        rate[t] += gamma[t];
    const net::TSpectrum s = net::RateSpectrum(rate);
    // The variances are 2 * 2 / 2 = 2 and 1 * 1 / 2 = 0.5, so of the 2.5 in all alpha holds 0.8
    // and gamma 0.2.
    EXPECT_NEAR(s.BandPower(net::AlphaBand) / s.TotalPower(), 0.8, 0.02);
    EXPECT_NEAR(s.BandPower(net::GammaBand) / s.TotalPower(), 0.2, 0.02);
    EXPECT_NEAR(s.PeakHz(net::AlphaBand), 10, s.BinHz / 2);
    EXPECT_NEAR(s.PeakHz(net::GammaBand), 45, s.BinHz / 2);
}

TEST(NetRatePower, SteadyRateHasNoPower)
{
    // The short runs matter because of the padding: unless the mean is taken off first, 3 ms at
    // 4.0 followed by zeros would look like a pulse and have power.
    for (std::size_t ms : {1u, 3u, 1000u, 2500u}) {
        const net::TSpectrum s = net::RateSpectrum(std::vector<double>(ms, 4.0));
        EXPECT_NEAR(s.TotalPower(), 0, 1e-20) << ms;
        EXPECT_FALSE(std::isnan(s.TotalPower())) << ms;
    }
}

// A collector of 10 ms x 4 neurons on a 5 x 2 grid, dots up to 3 spikes.
TEST(NetRaster, KeepsDotsUpToTheLimitThenOnlyTheGrid)
{
    net::TRasterCollector r(10, 4, 5, 2, 3);
    const std::uint32_t first[] = {0, 3}, second[] = {1};
    r.Add(0, first);
    r.Add(9, second);
    EXPECT_FALSE(r.AsDensity());
    EXPECT_EQ(r.Spikes(), (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{0, 0}, {0, 3}, {9, 1}}));
    const std::uint32_t third[] = {2};
    // This spike comes after one of step 9, so the counts must not rely on rising steps. It goes
    // to column 5 * 5 / 10 = 2, row 2 * 2 / 4 = 1, which is cell 2 * 2 + 1 = 5. The three spikes
    // kept as dots until now must be counted in the grid too.
    r.Add(5, third);
    EXPECT_TRUE(r.AsDensity()) << "4 spikes pass a limit of 3";
    EXPECT_TRUE(r.Spikes().empty());
    EXPECT_EQ(r.SpikeCount(), 4u);
    // Column = step * 5 / 10, row = neuron * 2 / 4, column by column.
    EXPECT_EQ(r.Density(), (std::vector<std::uint32_t>{1, 1, 0, 0, 0, 1, 0, 0, 1, 0}));
    // The rate counts a step's spikes over all neurons, 2 at step 0, and is not lost when the dots
    // are dropped.
    std::vector<double> rate(10, 0);
    rate[0] = 2, rate[5] = 1, rate[9] = 1;
    EXPECT_EQ(r.Rate(), rate);
}

TEST(NetRaster, SwitchesAtTheMarkerLimit)
{
    const std::uint64_t limit = net::RasterMarkerLimit;
    for (const std::uint64_t spikes : {limit - 1, limit, limit + 1}) {
        const std::uint64_t neurons = 1000, steps = spikes / neurons + 1;
        net::TRasterCollector r(steps, neurons, 100, 50);
        std::vector<std::uint32_t> all(neurons);
        for (std::uint32_t n = 0; n < neurons; ++n)
            all[n] = n;
        // Every neuron fires in each step until the remainder: 2500 spikes would take 2500 / 1000
        // + 1 = 3 steps of 1000, 1000 and 500. The limit itself must still give dots; one more
        // spike gives the grid.
        for (std::uint64_t t = 0, left = spikes; left > 0; ++t) {
            const std::size_t now = std::size_t(std::min(left, neurons));
            r.Add(t, std::span(all).first(now));
            left -= now;
        }
        EXPECT_EQ(r.AsDensity(), spikes > limit) << spikes;
        EXPECT_EQ(r.Spikes().size(), spikes > limit ? 0 : spikes) << spikes;
    }
}

} // namespace
