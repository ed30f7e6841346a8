// Per-channel xorshift generator: seeding, stepping, the denormal guard that
// replaces near-silent input by generator noise, and the output dither added
// just before a sample is rounded to 32-bit float.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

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

// The widest floating type of the platform, in which the mono dither's term
// and sum are formed: long double, which is
// - on x86 (gcc, clang, mingw): the x87 80-bit format, 64-bit significand;
// - on 64-bit ARM Linux: IEEE binary128, 113-bit significand (in software);
// - on Apple arm64 (and MSVC): double itself, so the mono dither runs in
//   double there, the arithmetic of the stereo dither.
// KORVANE_DITHER_IN_DOUBLE builds that double form anywhere (the tests build
// the Apple form with it). The rule is checked below, per platform.
#if defined(KORVANE_DITHER_IN_DOUBLE)
using ExtendedFloat = double;
#else
using ExtendedFloat = long double;
#endif
inline constexpr int kExtendedSignificandBits = std::numeric_limits<ExtendedFloat>::digits;
#if defined(KORVANE_DITHER_IN_DOUBLE) || defined(_MSC_VER) || (defined(__APPLE__) && defined(__aarch64__))
static_assert(kExtendedSignificandBits == 53, "the mono dither runs in double here");
#elif defined(__i386__) || defined(__x86_64__)
static_assert(kExtendedSignificandBits == 64, "the mono dither runs in the x87 80-bit format on x86");
#elif defined(__aarch64__) && defined(__linux__)
static_assert(kExtendedSignificandBits == 113, "the mono dither runs in binary128 on 64-bit ARM Linux");
#endif

// The dither term: (s - kDitherCentre) * kDitherScale * 2^(e + kDitherExponentOffset),
// the scale held as an extended-precision constant in the mono form.
inline constexpr double kDitherCentre = 2147483647.0;  // 2^31 - 1
inline constexpr double kDitherScale = 3.553e-44;
#if defined(KORVANE_DITHER_IN_DOUBLE)
inline constexpr ExtendedFloat kDitherScaleExtended = 3.553e-44;  // not rounded twice through long double
#else
inline constexpr ExtendedFloat kDitherScaleExtended = 3.553e-44L;
#endif
inline constexpr int kDitherExponentOffset = 62;
// The reach of ditherKeepsNearestFloat: y keeps its float w when |y - w| is
// below y's exponent bits (2^k) times this, 2^-24 - 2^-48.
inline constexpr double kNearestFloatReach = 0x1p-24 - 0x1p-48;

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
// ExtendedFloat, then rounded to double. The caller rounds to float.
// On x86 this needs the x87 precision control at 64 bits (FloatingPointGuard).
inline double addFloatDitherExtended(double y, uint32_t s) {
    return addExtendedDither(y, ditherBase(s), floatExponentScale(static_cast<float>(y), kDitherExponentOffset));
}

// Whether the dither, rounded to float, gives the float nearest to y whatever
// the state, in both forms (double, and the mono form's extended precision).
// Nearly always true, so the frame loops round y straight to float and take
// the dither's steps only where this is false.
// Why it holds: let w be the float of y and 2^k <= |y| < 2^(k + 1) (2^k is
// y's exponent bits). Suppose |y - w| < 2^k * (2^-24 - 2^-48). Then w is
// finite and not zero, so y - w is exact (Sterbenz: w/2 <= y <= 2w) and so
// are the comparison's operands. The exponent e of w (as for
// floatExponentScale) is at most k + 2, so the term has
// |t| <= 2^31 * 3.553e-44 * 2^(e + 62) * (1 + 2^-53)^2 < 2^(k - 49), and the
// roundings of y + t to extended and to double add less than 2^(k - 51): the
// dithered double z has |z - y| < 2^(k - 48), so |z - w| < 2^(k - 24). The
// floats beside w lie 2^(k - 23) or more from it (more below 2^-126), so the
// rounding boundaries lie 2^(k - 24) or more from w, except below w = 2^k,
// where the boundary is 2^(k - 25) below w; there y >= w and z > w - 2^(k - 48).
// So z rounds to w. A zero, infinite or NaN w (or y) fails the comparison.
inline bool ditherKeepsNearestFloat(double y) {
    const double nearest = static_cast<float>(y);
    const double reach = doubleFromBits(doubleBits(y) & 0x7FF0000000000000u) * kNearestFloatReach;
    return std::fabs(y - nearest) < reach;
}

// The same for two frames: bit 0 for the left lane, bit 1 for the right.
// The floats of y are stored in nearest.
inline int ditherKeepsNearestFloat(DoublePair y, float& nearestLeft, float& nearestRight) {
#if KORVANE_SSE2
    const __m128 nearest = _mm_cvtpd_ps(y.v);
    const __m128d exponent = _mm_and_pd(y.v, _mm_castsi128_pd(_mm_set1_epi64x(0x7FF0000000000000)));
    const __m128d distance = _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_sub_pd(y.v, _mm_cvtps_pd(nearest)));
    _mm_store_ss(&nearestLeft, nearest);
    _mm_store_ss(&nearestRight, _mm_shuffle_ps(nearest, nearest, _MM_SHUFFLE(1, 1, 1, 1)));
    return _mm_movemask_pd(_mm_cmplt_pd(distance, _mm_mul_pd(exponent, _mm_set1_pd(kNearestFloatReach))));
#else
    nearestLeft = static_cast<float>(y.left());
    nearestRight = static_cast<float>(y.right());
    return (ditherKeepsNearestFloat(y.left()) ? 1 : 0) | (ditherKeepsNearestFloat(y.right()) ? 2 : 0);
#endif
}

}  // namespace korvane
