#pragma once
// Counter-based random numbers: every number is a pure function of the seed
// and of what it is for (a stream, then up to three indices), so no value
// depends on which thread or process asks for it, nor in which order.
#include <Random123/philox.h>

#include <array>
#include <cstdint>

namespace net {

enum TStream : std::uint32_t {
    rsCell = 1,    // (neuron): the cell's r
    rsSynapse = 2, // (pre, post): a synapse's weight and delay
    rsSources = 3, // (post, draw): the sources of a fixed in-degree
    rsNoise = 5,   // (step, neuron / 4, step >> 32): four neurons' noise of one step
    rsKick = 6,    // (step, step >> 32): the neuron that gets the step's kick
    rsTargets = 7, // (pre, draw): the targets of a fixed out-degree
};

using TDraw = std::array<std::uint32_t, 4>;

inline TDraw Draw(std::uint64_t seed, TStream stream, std::uint32_t i, std::uint32_t j = 0, std::uint32_t k = 0)
{
    r123::Philox4x32 g;
    const r123::Philox4x32::key_type key = {{std::uint32_t(seed), std::uint32_t(seed >> 32)}};
    const r123::Philox4x32::ctr_type ctr = {{i, j, k, std::uint32_t(stream)}};
    const auto r = g(ctr, key);
    return {r[0], r[1], r[2], r[3]};
}

// Uniform in [0, 1) with 53 random bits.
inline double Uniform(std::uint32_t hi, std::uint32_t lo)
{
    return double((std::uint64_t(hi >> 5) << 26) | (lo >> 6)) * 0x1p-53;
}

// A uniform whole number below n (n > 0), from 64 bits: the bias is below n / 2^64.
inline std::uint32_t Below(std::uint32_t n, std::uint32_t hi, std::uint32_t lo)
{
    const std::uint64_t x = (std::uint64_t(hi) << 32) | lo;
    return std::uint32_t((static_cast<unsigned __int128>(x) * n) >> 64);
}

// The noise of neurons [4 * first, 4 * (first + quads)) at one step, standard
// normal, into z (4 * quads values). Loops written so that the compiler
// vectorises them; the values equal the scalar Philox4x32-10 of Draw.
void NormalQuads(std::uint64_t seed, std::uint64_t step, std::uint32_t first, std::uint32_t quads, double* z);

} // namespace net
