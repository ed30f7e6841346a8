// Per-channel xorshift generator: seeding, stepping, the denormal guard that
// replaces near-silent input by generator noise, and the output dither added
// just before a sample is rounded to 32-bit float.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "double_pair.h"
#include "exact_math.h"

namespace korvane {

// Never 0: seeding yields at least 16386 and the step keeps non-zero values
// non-zero.
using NoiseState = uint32_t;

inline constexpr NoiseState kMinimumSeed = 16386;

// The denormal guard: inputs below kGuardLimit in magnitude become the
// generator state times kGuardScale.
inline constexpr double kGuardLimit = 1.18e-23;
inline constexpr double kGuardScale = 1.18e-17;

// The widest floating type of the platform: 80-bit extended on x86.
using ExtendedFloat = long double;

// The dither term: (s - kDitherCentre) * kDitherScale * 2^(e + kDitherExponentOffset),
// the scale held as an extended-precision constant in the mono form.
inline constexpr double kDitherCentre = 2147483647.0;  // 2^31 - 1
inline constexpr double kDitherScale = 3.553e-44;
inline constexpr ExtendedFloat kDitherScaleExtended = 3.553e-44L;
inline constexpr int kDitherExponentOffset = 62;
// The margin of ditherKeepsNearestFloat: d = (the widened float's exponent
// bits, 2^(e - 1)) times this, 2^(e - 38).
inline constexpr double kNearestFloatMargin = 0x1p-37;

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
#if KORVANE_X86_ASM
    // The state stays in a general register: clang would otherwise move the
    // steps of a stereo frame into vector registers, whose operations take
    // longer on some processors, and back for the conditional move.
    __asm__("" : "+r"(s));
#endif
    return s;
}

// One stereo frame: both generators step, and the right one steps once more
// when the two lie less than 2^30 apart on the 32-bit circle.
// The choice is made without a branch, as it goes either way in about half
// of all frames: the two tests together are d + (2^30 - 1) < 2^31 - 1 for
// d = noiseL - noiseR (mod 2^32).
inline void stepNoisePair(NoiseState& noiseL, NoiseState& noiseR) {
    stepNoise(noiseL);
    stepNoise(noiseR);
    NoiseState again = noiseR;
    stepNoise(again);
    const uint32_t distance = noiseL - noiseR + 0x3FFFFFFFu;
#if KORVANE_X86_ASM
    // A conditional move: one instruction, and no branch for the compiler to
    // choose.
    __asm__("cmpl $0x7FFFFFFF, %[distance]\n\tcmovbl %[again], %[right]"
            : [right] "+r"(noiseR)
            : [distance] "r"(distance), [again] "r"(again)
            : "cc");
#else
    const uint32_t close = 0u - static_cast<uint32_t>(distance < 0x7FFFFFFFu);
    noiseR = (again & close) | (noiseR & ~close);
#endif
}

// Inputs below kGuardLimit in magnitude become s * kGuardScale (always
// positive); everything else, NaN and infinities included, passes unchanged.
inline double guardDenormal(double x, uint32_t s) {
    return replaceIfBelow(x, kGuardLimit, unsignedToDouble(s) * kGuardScale);
}

// Both channels at once, with the two states already widened to double.
inline DoublePair guardDenormal(DoublePair x, DoublePair states) {
    return replaceIfBelow(x, kGuardLimit, states * kGuardScale);
}

// The dither term's raw value before scaling: s - (2^31 - 1), exact in double.
inline double ditherBase(uint32_t s) { return unsignedToDouble(s) - kDitherCentre; }

// y plus the dither built from the advanced state s and the exponent e of y
// rounded to float (frexp convention, 0 for zero): the term is
// (s - (2^31 - 1)) * 3.553e-44 * 2^(e + 62), the power of two exact.
// Evaluated in double (stereo paths).
inline double addFloatDither(double y, uint32_t s) {
    const double t = (ditherBase(s) * kDitherScale) * floatExponentScale(static_cast<float>(y), kDitherExponentOffset);
    return y + t;
}

// Both channels at once, with the two advanced states widened to double.
inline DoublePair addFloatDither(DoublePair y, DoublePair states) {
    const DoublePair t = ((states - kDitherCentre) * kDitherScale) * floatExponentScale(y, kDitherExponentOffset);
    return y + t;
}

// The extended-precision steps of the mono dither, from the difference
// base = s - (2^31 - 1) and the power of two scale = 2^(e + 62) (both exact
// in double, worked out by the caller, two frames at a time if it likes).
inline double addExtendedDither(double y, double base, double scale) {
    const ExtendedFloat t =
        (static_cast<ExtendedFloat>(base) * kDitherScaleExtended) * static_cast<ExtendedFloat>(scale);
    return static_cast<double>(static_cast<ExtendedFloat>(y) + t);
}

// The mono form: the difference in double, the scaling and the sum in
// extended precision, then rounded to double. The caller rounds to float.
// On x86 this needs the x87 precision control at 64 bits (FloatingPointGuard).
inline double addFloatDitherExtended(double y, uint32_t s) {
    return addExtendedDither(y, ditherBase(s), floatExponentScale(static_cast<float>(y), kDitherExponentOffset));
}

// Whether the mono dither, rounded to float, gives the float nearest to y
// whatever the state. Nearly always true, so the frame loops round y straight
// to float and take the extended-precision steps only where this is false.
// Why it holds: let e be the exponent of the float of y (as for
// floatExponentScale), finite and non-zero. Then |y| <= 2^e and the term t has
// |t| <= 2^31 * 3.553e-44 * 2^(e + 62) * (1 + 2^-63)^2 < 2^(e - 51). With
// d = 2^(e - 38) (the widened float's exponent bits give 2^(e - 1) exactly,
// times 2^-37), lo = y - d and hi = y + d, each rounded to double (error at
// most 2^(e - 53)), lie below and above y + t. The dithered sum is y + t
// rounded to extended, then to double, then to float: each rounding is
// monotonic and leaves a double as it is, so the result lies between the
// floats of lo and hi. When those are the same float, so are the result and
// the float of y. Zero, infinite and NaN floats of y are left to the
// extended steps.
inline bool ditherKeepsNearestFloat(double y) {
    const float nearest = static_cast<float>(y);
    const double d =
        doubleFromBits(doubleBits(static_cast<double>(nearest)) & 0x7FF0000000000000u) * kNearestFloatMargin;
    return std::fabs(nearest) > 0.0f && std::fabs(nearest) <= FLT_MAX &&
           floatBits(static_cast<float>(y - d)) == floatBits(static_cast<float>(y + d));
}

// The same for two frames: bit 0 for the left lane, bit 1 for the right.
// The floats of y are stored in nearest.
inline int ditherKeepsNearestFloat(DoublePair y, float& nearestLeft, float& nearestRight) {
#if KORVANE_SSE2
    const __m128 nearest = _mm_cvtpd_ps(y.v);
    const __m128d exponent = _mm_and_pd(_mm_cvtps_pd(nearest), _mm_castsi128_pd(_mm_set1_epi64x(0x7FF0000000000000)));
    const __m128d d = _mm_mul_pd(exponent, _mm_set1_pd(kNearestFloatMargin));
    const __m128i lo = _mm_castps_si128(_mm_cvtpd_ps(_mm_sub_pd(y.v, d)));
    const __m128i hi = _mm_castps_si128(_mm_cvtpd_ps(_mm_add_pd(y.v, d)));
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), nearest);
    const __m128 finiteNonZero =
        _mm_and_ps(_mm_cmpgt_ps(magnitude, _mm_setzero_ps()), _mm_cmple_ps(magnitude, _mm_set1_ps(FLT_MAX)));
    _mm_store_ss(&nearestLeft, nearest);
    _mm_store_ss(&nearestRight, _mm_shuffle_ps(nearest, nearest, _MM_SHUFFLE(1, 1, 1, 1)));
    return _mm_movemask_ps(_mm_and_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(lo, hi)), finiteNonZero)) & 3;
#else
    nearestLeft = static_cast<float>(y.left());
    nearestRight = static_cast<float>(y.right());
    return (ditherKeepsNearestFloat(y.left()) ? 1 : 0) | (ditherKeepsNearestFloat(y.right()) ? 2 : 0);
#endif
}

}  // namespace korvane
