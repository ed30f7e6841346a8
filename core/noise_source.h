// Per-channel xorshift generator: seeding, stepping, the denormal guard that
// replaces near-silent input by generator noise, and the output dither added
// just before a sample is rounded to 32-bit float.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace korvane {

// Never 0: seeding yields at least 16386 and the step keeps non-zero values
// non-zero.
using NoiseState = uint32_t;

inline constexpr NoiseState kMinimumSeed = 16386;

// Seeds from the C library's rand(); a draw whose negation is below 16386
// (only r = 0 in practice) is drawn again.
void seedNoise(NoiseState& s);

// The same with the generator handed in, so tests can feed a sequence.
template <class Generator>
void seedNoise(NoiseState& s, Generator&& nextRandom) {
    do {
        s = 0u - static_cast<uint32_t>(nextRandom());
    } while (s < kMinimumSeed);
}

// Xorshift with the triple 13, 17, 5; logical shifts, modulo 2^32.
inline uint32_t stepNoise(NoiseState& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// One stereo frame: both generators step, and the right one steps once more
// when the two lie less than 2^30 apart on the 32-bit circle.
inline void stepNoisePair(NoiseState& noiseL, NoiseState& noiseR) {
    stepNoise(noiseL);
    stepNoise(noiseR);
    if (noiseL - noiseR < 0x40000000u || noiseR - noiseL < 0x40000000u) stepNoise(noiseR);
}

// Inputs below 1.18e-23 in magnitude become s * 1.18e-17 (always positive);
// everything else, NaN and infinities included, passes unchanged.
inline double guardDenormal(double x, uint32_t s) {
    return std::fabs(x) < 1.18e-23 ? static_cast<double>(s) * 1.18e-17 : x;
}

// Base-2 exponent of a float in the frexp convention (f = m * 2^e with
// 0.5 <= |m| < 1); 0 for zero, and 0 for infinities and NaN so that every
// platform's C library gives the same answer.
inline int floatExponent(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const int biased = static_cast<int>((bits >> 23) & 0xFFu);
    const uint32_t mantissa = bits & 0x7FFFFFu;
    if (biased == 0xFF) return 0;
    if (biased != 0) return biased - 126;
    if (mantissa == 0) return 0;
    int e = -125;  // subnormal: normalise the mantissa
    for (uint32_t m = mantissa; (m & 0x800000u) == 0; m <<= 1) --e;
    return e;
}

// The dither term's raw value before scaling: s - (2^31 - 1), exact in double.
inline double ditherBase(uint32_t s) { return static_cast<double>(s) - 2147483647.0; }

// y plus the dither built from the advanced state s and the exponent of y
// rounded to float; evaluated in double (stereo paths).
inline double addFloatDither(double y, uint32_t s) {
    const int e = floatExponent(static_cast<float>(y));
    const double t = std::ldexp(ditherBase(s) * 3.553e-44, e + 62);
    return y + t;
}

// The widest floating type of the platform: 80-bit extended on x86.
using ExtendedFloat = long double;

// The mono form: the difference in double, the scaling and the sum in
// extended precision, then rounded to double. The caller rounds to float.
inline double addFloatDitherExtended(double y, uint32_t s) {
    const int e = floatExponent(static_cast<float>(y));
    const ExtendedFloat t = std::ldexp(static_cast<ExtendedFloat>(ditherBase(s)) * 3.553e-44L, e + 62);
    return static_cast<double>(static_cast<ExtendedFloat>(y) + t);
}

}  // namespace korvane
