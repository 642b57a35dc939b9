// Natural logarithm and exponential for floats, written so that the compiler
// can vectorise loops over them: exponent from or into the bits, the rest by
// a short series. Relative error about 1e-6.
#pragma once

#include <cstdint>
#include <cstring>

// Functions marked LUMENADE_WIDE_VECTORS are compiled three times, for any
// x86-64, for processors with AVX2, whose vectors hold twice as many floats,
// and for those with AVX-512 (x86-64-v4), whose vectors hold twice as many
// again; the loader picks the one the processor runs. Fused multiply-adds
// stay out of all three (AVX-512 has them, so the library is built with
// -ffp-contract=off), so all give the same results to the bit.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define LUMENADE_WIDE_VECTORS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#define LUMENADE_FLOATS8 1
#else
#define LUMENADE_WIDE_VECTORS
#endif

namespace lumenade::retinex {

#ifdef LUMENADE_FLOATS8
// Eight floats as one value, for loops whose natural vector the compiler does
// not find by itself, moved from and to memory with memcpy, which takes any
// alignment. Only where the processor holds them in one register: elsewhere
// they go through memory, so code using them asks WideVectors() first and
// otherwise takes its plain loop.
typedef float Floats8 __attribute__((vector_size(32)));

inline bool WideVectors()
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}

// Sixteen floats as one value, the same way, where the processor has
// AVX-512: code using them asks WiderVectors() first.
typedef float Floats16 __attribute__((vector_size(64)));

inline bool WiderVectors()
{
    static const bool wider = __builtin_cpu_supports("avx512f");
    return wider;
}
#endif

inline float FastLog(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Split x = m * 2^e with m in [sqrt(1/2), sqrt(2)).
    std::int32_t e = static_cast<std::int32_t>((bits + 0x004afb0du) >> 23) - 127;
    std::uint32_t mbits = bits - (static_cast<std::uint32_t>(e) << 23);
    float m;
    std::memcpy(&m, &mbits, sizeof m);
    float s = (m - 1.0f) / (m + 1.0f);
    float s2 = s * s;
    float series = s * (2.0f + s2 * (0.6666667f + s2 * (0.4f + s2 * 0.2857143f)));
    return static_cast<float>(e) * 0.6931472f + series;
}

/// e^x for x in [-80, 80] (clamped outside).
inline float FastExp(float x)
{
    x = x < -80.0f ? -80.0f : (x > 80.0f ? 80.0f : x);
    float t = x * 1.4426950f;  // log2(e)
    // Rounded by truncf rather than through an int and back: the same value
    // for |t| < 2^23, but GCC takes the round trip for a statement that may
    // end the block where SSE4.1 and later have it, and a loop holding it
    // then does not vectorise (the past-white loop of the renderer).
    float n = __builtin_truncf(t + (t >= 0 ? 0.5f : -0.5f));
    float f = (t - n) * 0.6931472f;  // in [-ln2/2, ln2/2]
    float p = 1.0f + f * (1.0f + f * (0.5f + f * (0.16666667f + f * (0.041666668f + f * 0.008333334f))));
    std::uint32_t bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(n) + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

// Up to kSplitStretch interleaved 8-bit RGB pixels' channels, apart, for
// table look-ups by the channel: with the bytes' three-apart loads in the
// same loop as the look-ups, the compiler took the look-ups one at a time.
constexpr int kSplitStretch = 256;
__attribute__((always_inline)) inline void SplitChannels(const std::uint8_t* __restrict p, int n,
                                                         int (&v)[3][kSplitStretch])
{
    for (int x = 0; x < n; ++x) {
        v[0][x] = p[3 * x];
        v[1][x] = p[3 * x + 1];
        v[2][x] = p[3 * x + 2];
    }
}

}  // namespace lumenade::retinex
