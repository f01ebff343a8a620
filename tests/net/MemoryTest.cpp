// The memory a network needs, at sizes past what 64 bits count.
#include <gtest/gtest.h>

#include "net/Network.h"
#include "net/Spnet.h"
#include "tests/common/Rows.h"

namespace {

constexpr std::uint64_t MaxN = net::MaxNeurons;

// Bytes too many for 64 bits are NoBytes, never a sum that wrapped round to a
// small number, and are refused even where the memory is not known. What
// fits is refused one byte short of what the refusal names.
TEST(NetMemory, SaturatesRatherThanWrapsAndNamesWhatIsNeeded)
{
    struct TRow {
        const char* name;
        net::TNetSize size;
        bool fits; // in 64 bits
    };
    const std::vector<TRow> rows = {
        {"all-to-all at the most neurons",
         {.Total = MaxN, .Local = MaxN, .Synapses = MaxN * MaxN, .Maker = net::mkAllToAll},
         false},
        {"random, every other neuron, 64 threads",
         {.Total = MaxN, .Local = MaxN, .Synapses = MaxN * (MaxN - 1), .Maker = net::mkRandom, .Jobs = 64},
         false},
        {"random, 4e9 x 1e5, learning",
         {.Total = 4'000'000'000,
          .Local = 4'000'000'000,
          .Synapses = 400'000'000'000'000,
          .MaxDelay = 20,
          .Maker = net::mkRandom,
          .Plastic = true},
         true},
        {"tables of 2^62 synapses, learning",
         {.Total = MaxN, .Local = MaxN, .Synapses = 1ull << 62, .MaxDelay = 2, .Plastic = true},
         false},
        {"spnet of 1e9 neurons, learning",
         {.Total = 1'000'000'000,
          .Local = 1'000'000'000,
          .Synapses = 100'000'000'000,
          .MaxDelay = net::SpnetMaxDelay,
          .Maker = net::mkSpnet,
          .Plastic = true},
         true},
    };
    ForEachRow(rows, [](const TRow& r) {
        const std::uint64_t peak = net::PeakBytes(r.size), toCome = net::BytesToCome(r.size);
        EXPECT_EQ(peak == net::NoBytes, !r.fits) << peak;
        EXPECT_LE(toCome, peak);
        // At least each synapse's target and weight.
        EXPECT_GE(peak, std::min(net::NoBytes / 8, r.size.Synapses) * 8);
        const net::TNetError unknown = net::CheckMemory(r.size, net::NoBytes);
        EXPECT_EQ(unknown.Code, r.fits ? net::neOk : net::neTooBig);
        if (!r.fits)
            return;
        const net::TNetError short1 = net::CheckMemory(r.size, toCome - 1);
        EXPECT_EQ(short1.Code, net::neTooBig);
        EXPECT_EQ(short1.Bytes, toCome);
        EXPECT_EQ(short1.Available, toCome - 1);
        EXPECT_FALSE(net::CheckMemory(r.size, toCome));
    });
}

} // namespace
