// Four doubles per 256-bit register: the steps the AVX forms of the frame
// loops share. Included only by the files of those forms, whose functions
// carry the AVX target attribute (no global -mavx: the rest of the core must
// run anywhere); everything here is private to each such file, so no SSE2
// caller can end up with an AVX copy. Every lane operation is the IEEE
// operation the SSE2 form performs, in the same order and with the same
// operands (no fused multiply-add), so the bits are the same.
//
// 256-bit values live only in registers and locals, loaded and stored
// unaligned; only the compiler's spills use the stack (see
// core/CMakeLists.txt for their alignment). The min/max instructions are
// written out in VEX encoding (vminpd and the like): an SSE-encoded one
// among 256-bit instructions would cost a state change of the processor
// each time.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "block_coefficients.h"
#include "double_pair.h"
#include "gain_computer.h"
#include "noise_source.h"
#include "output_shaper.h"

#define KORVANE_AVX_TARGET __attribute__((target("avx")))

namespace korvane {
namespace {

// The processor's min and max, as in exact_math.h: vminsd/vminpd give
// a < b ? a : b per lane and vmaxsd/vmaxpd a > b ? a : b, which is b when
// either is a NaN.
KORVANE_ALWAYS_INLINE __m128d vexMin(__m128d a, __m128d b) {
    __m128d r;
    __asm__("vminpd %[b], %[a], %[r]" : [r] "=x"(r) : [a] "x"(a), [b] "x"(b));
    return r;
}
KORVANE_ALWAYS_INLINE __m128d vexMax(__m128d a, __m128d b) {
    __m128d r;
    __asm__("vmaxpd %[b], %[a], %[r]" : [r] "=x"(r) : [a] "x"(a), [b] "x"(b));
    return r;
}
KORVANE_ALWAYS_INLINE double vexMinScalar(double a, double b) {
    double r;
    __asm__("vminsd %[b], %[a], %[r]" : [r] "=x"(r) : [a] "x"(a), [b] KORVANE_ASM_REG_OR_MEM(b));
    return r;
}
KORVANE_ALWAYS_INLINE double vexMaxScalar(double a, double b) {
    double r;
    __asm__("vmaxsd %[b], %[a], %[r]" : [r] "=x"(r) : [a] "x"(a), [b] KORVANE_ASM_REG_OR_MEM(b));
    return r;
}
KORVANE_AVX_TARGET KORVANE_ALWAYS_INLINE __m256d minQuad(__m256d a, __m256d b) {
    __m256d r;
    __asm__("vminpd %[b], %[a], %[r]" : [r] "=x"(r) : [a] "x"(a), [b] "x"(b));
    return r;
}
KORVANE_AVX_TARGET KORVANE_ALWAYS_INLINE __m256d maxQuad(__m256d a, __m256d b) {
    __m256d r;
    __asm__("vmaxpd %[b], %[a], %[r]" : [r] "=x"(r) : [a] "x"(a), [b] "x"(b));
    return r;
}

// mask ? a : b per lane, for lanes of all ones or all zeros. Written as the
// instruction because gcc turns its blend intrinsics on a comparison's mask
// into a branch per lane.
KORVANE_ALWAYS_INLINE __m128d vexBlend(__m128d mask, __m128d a, __m128d b) {
    __m128d r;
    __asm__("vblendvpd %[mask], %[a], %[b], %[r]" : [r] "=x"(r) : [mask] "x"(mask), [a] "x"(a), [b] "x"(b));
    return r;
}
KORVANE_AVX_TARGET KORVANE_ALWAYS_INLINE __m256d blendQuad(__m256d mask, __m256d a, __m256d b) {
    __m256d r;
    __asm__("vblendvpd %[mask], %[a], %[b], %[r]" : [r] "=x"(r) : [mask] "x"(mask), [a] "x"(a), [b] "x"(b));
    return r;
}

// fmaxC (exact_math.h) lane-wise: y for a NaN x, else the instruction with y first.
KORVANE_AVX_TARGET KORVANE_ALWAYS_INLINE __m128d vexFmaxC(__m128d x, __m128d y) {
    return vexBlend(_mm_cmpunord_pd(x, x), y, vexMax(y, x));
}

// fminC (exact_math.h) lane-wise: y for a NaN x, else the instruction with y first.
KORVANE_AVX_TARGET KORVANE_ALWAYS_INLINE __m256d fminCQuad(__m256d x, __m256d y) {
    return blendQuad(_mm256_cmp_pd(x, x, _CMP_UNORD_Q), y, minQuad(y, x));
}

// SseMinMax (double_pair.h) in VEX encoding, for the gain computer.
struct VexMinMax {
    static double fminNotNaN(double x, double y) { return vexMinScalar(x, y); }
    static double fmaxNotNaN(double x, double y) { return vexMaxScalar(x, y); }
    static DoublePair fminNotNaN(DoublePair x, double y) { return {vexMin(x.v, _mm_set1_pd(y))}; }
    // fminC/fmaxC (exact_math.h): y for a NaN x, else the instruction with y first.
    static double fminC(double x, double y) {
        const __m128d a = _mm_set_sd(x), b = _mm_set_sd(y);
        return _mm_cvtsd_f64(selectLanes(_mm_cmpunord_sd(a, a), b, vexMin(b, a)));
    }
    static double fmaxC(double x, double y) {
        const __m128d a = _mm_set_sd(x), b = _mm_set_sd(y);
        return _mm_cvtsd_f64(selectLanes(_mm_cmpunord_sd(a, a), b, vexMax(b, a)));
    }
};

// gainsAhead (gain_computer.h), four frames at a time: gainAt of each
// frame's position, the terms in the same order, and the ceilings and
// quotients from the previous gains. t is loaded in the pairs
// advanceWindowPos stored.
KORVANE_AVX_TARGET inline void gainsAheadQuad(const GainState& g, WindowRun run, const double* t,
                                              const BlockCoefficients& k, double* gains, double* ceilings,
                                              double* quotients) {
    gains[0] = g.gain;
    const __m256d one = _mm256_set1_pd(1.0), pointOld = _mm256_set1_pd(g.pointOld);
    const __m256d pointMid = _mm256_set1_pd(g.pointMid), pointNew = _mm256_set1_pd(g.pointNew);
    const __m256d twiceMid = _mm256_set1_pd(g.pointMid + g.pointMid), most = _mm256_set1_pd(kCurveLimit);
    const __m256d root = _mm256_set1_pd(k.thresholdRoot), share = _mm256_set1_pd(kCeilingShare);
    const __m256d threshold = _mm256_set1_pd(k.threshold);
    __m256d last = _mm256_set1_pd(g.gain);  // the top lane is the gain before the next four
    for (int32_t j = 0; j < run.frames; j += 4) {
        const __m256d position =
            _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(t + j)), _mm_loadu_pd(t + j + 2), 1);
        const __m256d u = _mm256_sub_pd(one, position);
        __m256d curve = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(u, pointOld), u), pointMid);
        curve = _mm256_add_pd(curve, _mm256_mul_pd(_mm256_mul_pd(twiceMid, u), position));
        curve = _mm256_add_pd(curve, _mm256_mul_pd(_mm256_mul_pd(position, pointNew), position));
        const __m256d next = _mm256_sub_pd(one, minQuad(curve, most));
        _mm256_storeu_pd(gains + j + 1, next);
        // last's top lane, then next's three lower ones.
        const __m256d previous = _mm256_shuffle_pd(_mm256_permute2f128_pd(last, next, 0x21), next, 0x5);
        _mm256_storeu_pd(ceilings + j, _mm256_mul_pd(_mm256_mul_pd(root, previous), share));
        if (k.wetMode) _mm256_storeu_pd(quotients + j, _mm256_div_pd(previous, threshold));
        last = next;
    }
    if (run.closes) gains[run.frames] = gains[run.frames - 1];  // placeholder until endWindowRun
}

// shapeLanes and shapeClamped (output_shaper.h) of four samples, each with
// its own gain.
KORVANE_AVX_TARGET inline __m256d shapeQuad(__m256d scaled, __m256d dry, __m256d gain, const BlockCoefficients& k) {
    const double wetAmount = 1.0 - k.dryAmount;
    const __m256d wet = _mm256_set1_pd(wetAmount);
    const __m256d shaperIn =
        k.wetMode
            ? _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(wet, scaled), gain), _mm256_set1_pd(k.threshold))
            : _mm256_div_pd(
                  _mm256_mul_pd(_mm256_div_pd(scaled, _mm256_set1_pd(k.threshold + kInverseThresholdOffset)), wet),
                  gain);
    const __m256d x = maxQuad(minQuad(shaperIn, _mm256_set1_pd(kShaperLimit)), _mm256_set1_pd(-kShaperLimit));
    const __m256d dryTerm = _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(wet, gain)),
                                          _mm256_mul_pd(dry, _mm256_set1_pd(k.dryAmount)));
    const __m256d x2 = _mm256_mul_pd(x, x);
    const __m256d x3 = _mm256_mul_pd(x2, x);
    const __m256d x5 = _mm256_mul_pd(x3, x2);
    const __m256d x7 = _mm256_mul_pd(x5, x2);
    const __m256d x9 = _mm256_mul_pd(x7, x2);
    const __m256d x11 = _mm256_mul_pd(x9, x2);
    __m256d y = _mm256_sub_pd(x, _mm256_div_pd(x3, _mm256_set1_pd(kShaperDivisor3)));
    y = _mm256_add_pd(y, _mm256_div_pd(x5, _mm256_set1_pd(kShaperDivisor5)));
    y = _mm256_sub_pd(y, _mm256_div_pd(x7, _mm256_set1_pd(kShaperDivisor7)));
    y = _mm256_add_pd(y, _mm256_div_pd(x9, _mm256_set1_pd(kShaperDivisor9)));
    y = _mm256_sub_pd(y, _mm256_div_pd(x11, _mm256_set1_pd(kShaperDivisor11)));
    return _mm256_add_pd(y, dryTerm);
}

// guardDenormal (noise_source.h) of four samples, with their generator
// states already widened to double.
KORVANE_AVX_TARGET KORVANE_ALWAYS_INLINE __m256d guardDenormalQuad(__m256d x, __m256d states) {
    const __m256d replacement = _mm256_mul_pd(states, _mm256_set1_pd(kGuardScale));
    const __m256d below =
        _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), x), _mm256_set1_pd(kGuardLimit), _CMP_LT_OQ);
    return blendQuad(below, replacement, x);
}

// Four generator states less 2^31 as doubles, exactly: v - 2^31 as a signed
// value is converted (one instruction); the caller offsets it back.
KORVANE_AVX_TARGET inline __m256d statesLessHalfRange(__m128i states) {
    return _mm256_cvtepi32_pd(_mm_xor_si128(states, _mm_set1_epi32(INT32_MIN)));
}

// addFloatDither (noise_source.h) of four samples, with base the four
// advanced states less kDitherCentre as doubles: the term from each
// sample's float exponent, added in double. floatExponentScale's power
// 2^(e + offset) is formed here as the widened float's exponent bits,
// 2^(e - 1), times 2^(offset + 1); zero floats take 2^offset (e = 0), and
// so do infinite and NaN ones, where any small power leaves the sum as it
// is.
KORVANE_AVX_TARGET inline __m256d addFloatDitherQuad(__m256d y, __m256d base) {
    const __m256d widened = _mm256_cvtps_pd(_mm256_cvtpd_ps(y));
    const __m256d field = _mm256_and_pd(widened, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000)));
    const __m256d noPower = _mm256_or_pd(_mm256_cmp_pd(field, _mm256_setzero_pd(), _CMP_EQ_OQ),
                                         _mm256_cmp_pd(field, _mm256_set1_pd(INFINITY), _CMP_EQ_OQ));
    const __m256d scale = blendQuad(noPower, _mm256_set1_pd(powerOfTwo(kDitherExponentOffset)),
                                    _mm256_mul_pd(field, _mm256_set1_pd(powerOfTwo(kDitherExponentOffset + 1))));
    return _mm256_add_pd(y, _mm256_mul_pd(_mm256_mul_pd(base, _mm256_set1_pd(kDitherScale)), scale));
}

// ditherKeepsNearestFloat (noise_source.h) of four samples y, with their
// floats nearest: all ones in the lanes where the dither keeps the float.
KORVANE_AVX_TARGET inline __m256d nearestFloatKeptQuad(__m256d y, __m128 nearest) {
    const __m256d distance = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(y, _mm256_cvtps_pd(nearest)));
    const __m256d exponent = _mm256_and_pd(y, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000)));
    return _mm256_cmp_pd(distance, _mm256_mul_pd(exponent, _mm256_set1_pd(kNearestFloatReach)), _CMP_LT_OQ);
}

}  // namespace
}  // namespace korvane
