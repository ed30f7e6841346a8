// The mono frame loop with AVX on its functions, shaping and scaling four
// frames per 256-bit register: a 256-bit division costs about what a 128-bit
// one does, and shaping is mostly divisions. A file of its own because its
// functions carry the AVX target attribute (no global -mavx: the rest of the
// core must run anywhere), and its helpers stay private to it so that no
// SSE2 caller can end up with an AVX copy. Every lane operation is the IEEE
// operation the SSE2 loop performs, in the same order and with the same
// operand order (no fused multiply-add), so the bits are the same.
//
// 256-bit values live only in registers and locals of the helpers below,
// loaded and stored unaligned; only the compiler's spills use the stack
// (see core/CMakeLists.txt for their alignment). The min/max instructions
// are written out in VEX encoding (vminpd and the like): an SSE-encoded one
// among 256-bit instructions would cost a state change of the processor
// each time.
#include "mono_processor_avx.h"

#if KORVANE_MONO_AVX

#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <utility>

#include "loop_mode.h"
#include "output_shaper.h"

namespace korvane {

namespace {

#define KORVANE_MONO_TARGET __attribute__((target("avx")))

// The processor's min and max, as in exact_math.h: vminsd/vminpd give
// a < b ? a : b per lane and vmaxsd/vmaxpd a > b ? a : b, which is b when
// either is a NaN.
inline __m128d vexMin(__m128d a, __m128d b) {
    __m128d r;
    __asm__("vminpd %[b], %[a], %[r]" : [r] "=x"(r) : [a] "x"(a), [b] "x"(b));
    return r;
}
inline __m128d vexMax(__m128d a, __m128d b) {
    __m128d r;
    __asm__("vmaxpd %[b], %[a], %[r]" : [r] "=x"(r) : [a] "x"(a), [b] "x"(b));
    return r;
}
inline double vexMinScalar(double a, double b) {
    double r;
    __asm__("vminsd %[b], %[a], %[r]" : [r] "=x"(r) : [a] "x"(a), [b] "xm"(b));
    return r;
}
inline double vexMaxScalar(double a, double b) {
    double r;
    __asm__("vmaxsd %[b], %[a], %[r]" : [r] "=x"(r) : [a] "x"(a), [b] "xm"(b));
    return r;
}
KORVANE_MONO_TARGET inline __m256d minQuad(__m256d a, __m256d b) {
    __m256d r;
    __asm__("vminpd %[b], %[a], %[r]" : [r] "=x"(r) : [a] "x"(a), [b] "x"(b));
    return r;
}
KORVANE_MONO_TARGET inline __m256d maxQuad(__m256d a, __m256d b) {
    __m256d r;
    __asm__("vmaxpd %[b], %[a], %[r]" : [r] "=x"(r) : [a] "x"(a), [b] "x"(b));
    return r;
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

// The AVX form's steps (see mono_frame_loop.inc): the gain computer's run
// ahead, the shaper and the dither check of the SSE2 form, four frames per
// register, with the same constants and the operations in the same order.
struct AvxForm {
    using MinMax = VexMinMax;
    static constexpr uint32_t kShapeFrames = 4;
    static constexpr uint32_t kSpareFrames = 3;

    KORVANE_MONO_TARGET static void padSpareLanes(double* p, int32_t n) {
        p[n] = p[n - 1];
        p[n + 1] = p[n - 1];
        p[n + 2] = p[n - 1];
    }

    // gainsAhead (gain_computer.h): gainAt of each frame's position, the
    // terms in the same order.
    KORVANE_MONO_TARGET static void gainsAhead(const GainState& g, WindowRun run, double* t, double* gains) {
        const int32_t open = run.closes ? run.frames - 1 : run.frames;
        gains[0] = g.gain;
        padSpareLanes(t, open > 0 ? open : 1);
        const __m256d one = _mm256_set1_pd(1.0), pointOld = _mm256_set1_pd(g.pointOld);
        const __m256d pointMid = _mm256_set1_pd(g.pointMid), pointNew = _mm256_set1_pd(g.pointNew);
        const __m256d twiceMid = _mm256_set1_pd(g.pointMid + g.pointMid), most = _mm256_set1_pd(kCurveLimit);
        for (int32_t j = 0; j < open; j += 4) {
            const __m256d position = _mm256_loadu_pd(t + j);
            const __m256d u = _mm256_sub_pd(one, position);
            __m256d curve = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(u, pointOld), u), pointMid);
            curve = _mm256_add_pd(curve, _mm256_mul_pd(_mm256_mul_pd(twiceMid, u), position));
            curve = _mm256_add_pd(curve, _mm256_mul_pd(_mm256_mul_pd(position, pointNew), position));
            _mm256_storeu_pd(gains + j + 1, _mm256_sub_pd(one, minQuad(curve, most)));
        }
        if (run.closes) gains[run.frames] = gains[open];  // placeholder until endWindowRun
    }

    // scalesAhead (gain_computer.h): ceilingFor and the wet-mode quotient.
    KORVANE_MONO_TARGET static void scalesAhead(const double* gains, int32_t frames, const BlockCoefficients& k,
                                                double* ceilings, double* quotients) {
        const __m256d root = _mm256_set1_pd(k.thresholdRoot), share = _mm256_set1_pd(kCeilingShare);
        const __m256d threshold = _mm256_set1_pd(k.threshold);
        for (int32_t j = 0; j < frames; j += 4) {
            const __m256d previous = _mm256_loadu_pd(gains + j);
            _mm256_storeu_pd(ceilings + j, _mm256_mul_pd(_mm256_mul_pd(root, previous), share));
            if (k.wetMode) _mm256_storeu_pd(quotients + j, _mm256_div_pd(previous, threshold));
        }
    }

    // shapeLanes and shapeClamped (output_shaper.h) of four frames, each
    // with its own gain.
    KORVANE_MONO_TARGET static void shapeFrames(double* scaled, const double* dry, const double* gains,
                                                const BlockCoefficients& k) {
        const double wetAmount = 1.0 - k.dryAmount;
        const __m256d s = _mm256_loadu_pd(scaled), gain = _mm256_loadu_pd(gains), wet = _mm256_set1_pd(wetAmount);
        const __m256d shaperIn =
            k.wetMode ? _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(wet, s), gain), _mm256_set1_pd(k.threshold))
                      : _mm256_div_pd(
                            _mm256_mul_pd(_mm256_div_pd(s, _mm256_set1_pd(k.threshold + kInverseThresholdOffset)), wet),
                            gain);
        const __m256d x = maxQuad(minQuad(shaperIn, _mm256_set1_pd(kShaperLimit)), _mm256_set1_pd(-kShaperLimit));
        const __m256d dryTerm = _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(wet, gain)),
                                              _mm256_mul_pd(_mm256_loadu_pd(dry), _mm256_set1_pd(k.dryAmount)));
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
        _mm256_storeu_pd(scaled, _mm256_add_pd(y, dryTerm));
    }

    // ditherKeepsNearestFloat (noise_source.h) and the stores, four frames at
    // a time.
    KORVANE_MONO_TARGET static bool storeNearestFloats(const double* shaped, uint32_t frames, float* out,
                                                       uint32_t stride) {
        const __m256d exponentBits = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000));
        const __m256d margin = _mm256_set1_pd(kNearestFloatMargin);
        const __m128 signBit = _mm_set1_ps(-0.0f), largest = _mm_set1_ps(FLT_MAX);
        int kept = 15;
        for (uint32_t j = 0; j < frames; j += 4) {
            const uint32_t left = frames - j;
            const __m256d y = _mm256_loadu_pd(shaped + j);
            const __m128 nearest = _mm256_cvtpd_ps(y);
            const __m256d d = _mm256_mul_pd(_mm256_and_pd(_mm256_cvtps_pd(nearest), exponentBits), margin);
            const __m128i lo = _mm_castps_si128(_mm256_cvtpd_ps(_mm256_sub_pd(y, d)));
            const __m128i hi = _mm_castps_si128(_mm256_cvtpd_ps(_mm256_add_pd(y, d)));
            const __m128 magnitude = _mm_andnot_ps(signBit, nearest);
            const __m128 finiteNonZero =
                _mm_and_ps(_mm_cmpgt_ps(magnitude, _mm_setzero_ps()), _mm_cmple_ps(magnitude, largest));
            const int spare = left >= 4 ? 0 : (15 << left) & 15;  // lanes past the run
            kept &= _mm_movemask_ps(_mm_and_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(lo, hi)), finiteNonZero)) | spare;
            if (stride == 1 && left >= 4) {
                _mm_storeu_ps(out + j, nearest);
            } else {
                float lanes[4];
                _mm_storeu_ps(lanes, nearest);
                for (uint32_t i = 0; i < 4 && i < left; ++i) out[static_cast<std::size_t>(j + i) * stride] = lanes[i];
            }
        }
        return kept == 15;
    }
};
using Form = AvxForm;

#include "mono_frame_loop.inc"
#undef KORVANE_MONO_TARGET

}  // namespace

__attribute__((target("avx"))) void monoFramesAvx(MonoState& state, const BlockCoefficients& k, const float* input,
                                                  float* output, uint32_t frameCount, uint32_t stride) {
    monoFrames(state, k, input, output, frameCount, stride);
    _mm256_zeroupper();  // no penalty for the SSE code that follows
}

}  // namespace korvane

#endif
