#include "net/Rng.h"

#include <bit>
#include <cmath>

namespace net {
namespace {

constexpr unsigned Batch = 64;

// log(x) for x in (0, 1], single precision, branch-free: x = m * 2^e with m
// in [sqrt(1/2), sqrt(2)), then a polynomial in m - 1.
inline float LogUnit(float x)
{
    std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    // Moves m into [sqrt(1/2), sqrt(2)) by looking at the mantissa's top.
    const std::uint32_t shifted = bits + (0x3f800000u - 0x3f3504f3u);
    const int e = int(shifted >> 23) - 127;
    bits = (shifted & 0x007fffffu) + 0x3f3504f3u;
    const float m = std::bit_cast<float>(bits) - 1.0f;
    const float m2 = m * m;
    float p = 7.0376836292e-2f;
    p = p * m - 1.1514610310e-1f;
    p = p * m + 1.1676998740e-1f;
    p = p * m - 1.2420140846e-1f;
    p = p * m + 1.4249322787e-1f;
    p = p * m - 1.6668057665e-1f;
    p = p * m + 2.0000714765e-1f;
    p = p * m - 2.4999993993e-1f;
    p = p * m + 3.3333331174e-1f;
    const float y = m * m2 * p - 0.5f * m2 + m;
    return y + float(e) * 0.693147180559945f;
}

inline void Philox(std::uint32_t c[4], std::uint32_t k0, std::uint32_t k1)
{
    for (int round = 0; round < 10; ++round) {
        const std::uint64_t p0 = std::uint64_t(0xD2511F53u) * c[0];
        const std::uint64_t p1 = std::uint64_t(0xCD9E8D57u) * c[2];
        const std::uint32_t n0 = std::uint32_t(p1 >> 32) ^ c[1] ^ k0;
        const std::uint32_t n2 = std::uint32_t(p0 >> 32) ^ c[3] ^ k1;
        c[1] = std::uint32_t(p1);
        c[3] = std::uint32_t(p0);
        c[0] = n0;
        c[2] = n2;
        k0 += 0x9E3779B9u;
        k1 += 0xBB67AE85u;
    }
}

} // namespace

// AVX-512 or AVX2 where the machine has it: the same operations, so the same values.
__attribute__((target_clones("avx512f", "avx2", "default"))) void NormalQuads(std::uint64_t seed, std::uint64_t step,
                                                                   std::uint32_t first, std::uint32_t quads, double* z)
{
    const std::uint32_t k0 = std::uint32_t(seed), k1 = std::uint32_t(seed >> 32);
    alignas(64) std::uint32_t w[4][Batch];
    alignas(64) float cosine[2][Batch], sine[2][Batch];
    for (std::uint32_t done = 0; done < quads; done += Batch) {
        const std::uint32_t n = quads - done < Batch ? quads - done : Batch;
        for (std::uint32_t q = 0; q < n; ++q) {
            std::uint32_t c[4] = {std::uint32_t(step), first + done + q, std::uint32_t(step >> 32), rsNoise};
            Philox(c, k0, k1);
            w[0][q] = c[0];
            w[1][q] = c[1];
            w[2][q] = c[2];
            w[3][q] = c[3];
        }
        // Box-Muller on two words at a time: the radius from one (never 0),
        // the angle from the other, as a quadrant and an offset in it.
        for (int h = 0; h < 2; ++h)
            for (std::uint32_t q = 0; q < n; ++q) {
                const float u = (float(w[2 * h][q] >> 8) + 0.5f) * 0x1p-24f;
                const float r = std::sqrt(-2.0f * LogUnit(u));
                const std::uint32_t bits = w[2 * h + 1][q];
                const std::uint32_t quadrant = bits >> 30;
                // phi in [-pi/4, pi/4): the rest of the word.
                const float phi = (float(int(bits & 0x3fffffffu)) * 0x1p-30f - 0.5f) * 1.57079632679f;
                const float p2 = phi * phi;
                const float s = phi + phi * p2 * (-1.6666654611e-1f + p2 * (8.3321608736e-3f + p2 * -1.9515295891e-4f));
                const float c =
                    1.0f - 0.5f * p2
                    + p2 * p2 * (4.166664568298827e-2f + p2 * (-1.388731625493765e-3f + p2 * 2.443315711809948e-5f));
                // A quarter turn per quadrant.
                const float sq = (quadrant & 1) ? c : s;
                const float cq = (quadrant & 1) ? s : c;
                sine[h][q] = r * ((quadrant & 2) ? -sq : sq);
                cosine[h][q] = r * (((quadrant + 1) & 2) ? -cq : cq);
            }
        double* out = z + 4 * std::size_t(done);
        for (std::uint32_t q = 0; q < n; ++q) {
            out[4 * q] = cosine[0][q];
            out[4 * q + 1] = sine[0][q];
            out[4 * q + 2] = cosine[1][q];
            out[4 * q + 3] = sine[1][q];
        }
    }
}

} // namespace net
