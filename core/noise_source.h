// Per-channel xorshift generator: seeding, stepping, the denormal guard that
// replaces near-silent input by generator noise, and the output dither added
// just before a sample is rounded to 32-bit float.
#pragma once

#include <cstdint>

#include "double_pair.h"
#include "exact_math.h"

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
// The choice is made without a branch, as it goes either way in about half
// of all frames: the two tests together are d + (2^30 - 1) < 2^31 - 1 for
// d = noiseL - noiseR (mod 2^32), turned into an all-ones or all-zeros mask.
inline void stepNoisePair(NoiseState& noiseL, NoiseState& noiseR) {
    stepNoise(noiseL);
    stepNoise(noiseR);
    NoiseState again = noiseR;
    stepNoise(again);
    const uint32_t close = 0u - static_cast<uint32_t>(noiseL - noiseR + 0x3FFFFFFFu < 0x7FFFFFFFu);
    noiseR = (again & close) | (noiseR & ~close);
}

// Inputs below 1.18e-23 in magnitude become s * 1.18e-17 (always positive);
// everything else, NaN and infinities included, passes unchanged.
inline double guardDenormal(double x, uint32_t s) {
    return replaceIfBelow(x, 1.18e-23, unsignedToDouble(s) * 1.18e-17);
}

// Both channels at once, with the two states already widened to double.
inline DoublePair guardDenormal(DoublePair x, DoublePair states) {
    return replaceIfBelow(x, 1.18e-23, states * 1.18e-17);
}

// The dither term's raw value before scaling: s - (2^31 - 1), exact in double.
inline double ditherBase(uint32_t s) { return unsignedToDouble(s) - 2147483647.0; }

// y plus the dither built from the advanced state s and the exponent e of y
// rounded to float (frexp convention, 0 for zero): the term is
// (s - (2^31 - 1)) * 3.553e-44 * 2^(e + 62), the power of two exact.
// Evaluated in double (stereo paths).
inline double addFloatDither(double y, uint32_t s) {
    const double t = (ditherBase(s) * 3.553e-44) * floatExponentScale(static_cast<float>(y), 62);
    return y + t;
}

// Both channels at once, with the two advanced states widened to double.
inline DoublePair addFloatDither(DoublePair y, DoublePair states) {
    const DoublePair t = ((states - 2147483647.0) * 3.553e-44) * floatExponentScale(y, 62);
    return y + t;
}

// The widest floating type of the platform: 80-bit extended on x86.
using ExtendedFloat = long double;

// The extended-precision steps of the mono dither, from the difference
// base = s - (2^31 - 1) and the power of two scale = 2^(e + 62) (both exact
// in double, worked out by the caller, two frames at a time if it likes).
inline double addExtendedDither(double y, double base, double scale) {
    const ExtendedFloat t = (static_cast<ExtendedFloat>(base) * 3.553e-44L) * static_cast<ExtendedFloat>(scale);
    return static_cast<double>(static_cast<ExtendedFloat>(y) + t);
}

// The mono form: the difference in double, the scaling and the sum in
// extended precision, then rounded to double. The caller rounds to float.
// On x86 this needs the x87 precision control at 64 bits (FloatingPointGuard).
inline double addFloatDitherExtended(double y, uint32_t s) {
    return addExtendedDither(y, ditherBase(s), floatExponentScale(static_cast<float>(y), 62));
}

}  // namespace korvane
