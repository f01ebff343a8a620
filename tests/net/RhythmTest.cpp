// The 2003 network at seed 1: its mean rate and the bands of its rhythm.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "tests/net/NetFixture.h"

namespace {

TEST(NetRhythm, Izh2003Seed1)
{
    net::TNetwork network;
    ASSERT_FALSE(net::BuildIzh2003(1000, 1, network, ~0ull));
    const std::uint64_t ms = 4000;
    const std::vector<TSpike> spikes = Spikes(network, ms, 2, 1);
    const double rate = double(spikes.size()) / 1000 / (ms / 1000.0);
    std::vector<double> population(ms, 0);
    for (const TSpike& s : spikes)
        population[s.first] += 1;
    // The rate's spectrum at whole Hz: Hann windows of 1 s, half overlapping,
    // after the first 500 ms.
    std::vector<double> power(101, 0);
    for (std::uint64_t from = 500; from + 1000 <= ms; from += 500) {
        double mean = 0;
        for (std::uint64_t t = 0; t < 1000; ++t)
            mean += population[from + t] / 1000;
        for (int f = 1; f <= 100; ++f) {
            std::complex<double> sum = 0;
            for (std::uint64_t t = 0; t < 1000; ++t) {
                const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(t) / 1000);
                sum += hann * (population[from + t] - mean) * std::polar(1.0, -2 * M_PI * f * double(t) / 1000);
            }
            power[f] += std::norm(sum);
        }
    }
    auto peak = [&](int from, int to) {
        int best = from;
        for (int f = from; f <= to; ++f)
            if (power[f] > power[best])
                best = f;
        return best;
    };
    double all = 0;
    for (int f = 1; f <= 100; ++f)
        all += power[f] / 100;
    const int slow = peak(1, 19), fast = peak(20, 100);
    std::printf("rate %.3f Hz; peaks %d Hz (%.1f x mean), %d Hz (%.1f x mean)\n", rate, slow, power[slow] / all, fast,
                power[fast] / all);
    // Measured at seed 1 over 4 s: 7.19 Hz; peaks at 8 Hz and 32 Hz.
    EXPECT_NEAR(rate, 7.2, 0.5);
    EXPECT_TRUE(slow >= 8 && slow <= 13) << "alpha";
    EXPECT_TRUE(fast >= 30 && fast <= 80) << "gamma";
    EXPECT_GT(power[slow], 2 * all);
    EXPECT_GT(power[fast], 2 * all);
}

} // namespace
