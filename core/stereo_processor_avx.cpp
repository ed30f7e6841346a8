// The stereo frame loop with AVX on its functions: a frame pair (both
// channels of two frames) in one 256-bit register, left j, left j + 1,
// right j, right j + 1. Shaping is mostly divisions, and a 256-bit division
// costs about what a 128-bit one does.
#include "stereo_processor_avx.h"

#if KORVANE_LOOP_AVX

#include <immintrin.h>

#include <type_traits>
#include <utility>

#include "avx_lanes.h"
#include "loop_form_check.h"
#include "loop_mode.h"
#include "noise_source.h"
#include "run_length.h"

namespace korvane {

namespace {

#define KORVANE_STEREO_TARGET KORVANE_AVX_TARGET

// Two consecutive values of p in both halves.
KORVANE_AVX_TARGET inline __m256d bothHalves(const double* p) {
    const __m128d two = _mm_loadu_pd(p);
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(two), two, 1);
}

KORVANE_AVX_TARGET inline __m128i loadTwo(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }

// Both channels' states after a frame, left and right in lanes 0 and 1.
KORVANE_AVX_TARGET inline __m128i frameStates(NoiseState left, NoiseState right) {
    return _mm_insert_epi32(_mm_cvtsi32_si128(static_cast<int>(left)), static_cast<int>(right), 1);
}

// The AVX form's steps (see checkStereoForm): a step is two frames,
// both channels in one 256-bit register.
struct AvxForm {
    using MinMax = VexMinMax;
    static constexpr int32_t kStepFrames = 2;
    static constexpr int32_t kAheadFrames = 4;

    KORVANE_AVX_TARGET static void gainsAhead(const GainState& g, WindowRun run, const double* t,
                                              const BlockCoefficients& k, double* gains, double* ceilings,
                                              double* quotients) {
        gainsAheadQuad(g, run, t, k, gains, ceilings, quotients);
    }

    // What the steps carry: the states after the previous frame.
    struct NoiseLanes {
        __m128i last;
    };
    KORVANE_AVX_TARGET static NoiseLanes noiseLanes(NoiseState left, NoiseState right) {
        return {frameStates(left, right)};
    }

    // The guard's states of a step as doubles, exactly; the dither's in the
    // slot as s - kDitherCentre, its first operand. Interleaving two frames'
    // states gives the lane order of a step: left a, left b, right a, right b.
    KORVANE_AVX_TARGET static __m256d advanceNoise(NoiseState& left, NoiseState& right, bool full, NoiseLanes& lanes,
                                                   double* slot) {
        const __m128i before = lanes.last;
        stepNoisePair(left, right);
        const __m128i first = frameStates(left, right);
        __m128i second = first;
        if (full) {
            stepNoisePair(left, right);
            second = frameStates(left, right);
        }
        lanes.last = second;
        const __m256d dither = _mm256_add_pd(statesLessHalfRange(_mm_unpacklo_epi32(first, second)),
                                             _mm256_set1_pd(2147483648.0 - kDitherCentre));
        _mm256_storeu_pd(slot, dither);
        return _mm256_add_pd(statesLessHalfRange(_mm_unpacklo_epi32(before, first)), _mm256_set1_pd(2147483648.0));
    }

    KORVANE_AVX_TARGET static __m256d loadStep(const float* l, const float* r, bool full) {
        const __m128 lanes =
            full ? _mm_castsi128_ps(_mm_unpacklo_epi64(loadTwo(l), loadTwo(r))) : _mm_setr_ps(l[0], l[0], r[0], r[0]);
        return _mm256_cvtps_pd(lanes);
    }
    KORVANE_AVX_TARGET static __m256d loadStep(const double* l, const double* r, bool full) {
        const __m128d left = full ? _mm_loadu_pd(l) : _mm_set1_pd(l[0]);
        const __m128d right = full ? _mm_loadu_pd(r) : _mm_set1_pd(r[0]);
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(left), right, 1);
    }

    // guardDenormal (noise_source.h) of a step.
    template <class Sample>
    KORVANE_AVX_TARGET static void guardStep(const Sample* inL, const Sample* inR, bool full, __m256d states,
                                             double* dry) {
        _mm256_storeu_pd(dry, guardDenormalQuad(loadStep(inL, inR, full), states));
    }

    // The scaled input of a step; returns fmax(|left|, |right|) of each
    // frame, limited by its ceiling (limitPeak).
    template <bool kWetMode, bool kCeilingIsANumber>
    KORVANE_AVX_TARGET static DoublePair limitStep(const double* dry, const double* quotients, const double* ceilings,
                                                   const BlockCoefficients& k, double* scaled) {
        const __m256d x = _mm256_loadu_pd(dry);
        const __m256d s =
            kWetMode ? _mm256_mul_pd(x, bothHalves(quotients)) : _mm256_div_pd(x, _mm256_set1_pd(k.threshold));
        _mm256_storeu_pd(scaled, s);
        const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), s);
        const __m128d peaks = vexFmaxC(_mm256_castpd256_pd128(magnitude), _mm256_extractf128_pd(magnitude, 1));
        const __m128d c = _mm_loadu_pd(ceilings);
        return {kCeilingIsANumber ? vexMin(peaks, c) : vexBlend(_mm_cmpunord_pd(peaks, peaks), c, vexMin(c, peaks))};
    }
    KORVANE_AVX_TARGET static double peakAt(DoublePair peaks, int i) { return i == 0 ? peaks.left() : peaks.right(); }

    KORVANE_AVX_TARGET static void shapeStep(double* slot, const double* dry, const double* gains,
                                             const BlockCoefficients& k) {
        _mm256_storeu_pd(slot, shapeQuad(_mm256_loadu_pd(slot), _mm256_loadu_pd(dry), bothHalves(gains), k));
    }

    // The floats of a run's shaped frames, stored; whether the dither leaves
    // every one of them as it is (ditherKeepsNearestFloat).
    KORVANE_AVX_TARGET static bool storeNearestFloats(const double* shaped, int32_t frames, float* outL, float* outR) {
        __m256d kept = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
        int32_t j = 0;
        for (; j + 2 <= frames; j += 2) {
            const __m256d y = _mm256_loadu_pd(shaped + 2 * j);
            const __m128 nearest = _mm256_cvtpd_ps(y);
            kept = _mm256_and_pd(kept, nearestFloatKeptQuad(y, nearest));
            _mm_storel_pi(reinterpret_cast<__m64*>(outL + j), nearest);
            _mm_storeh_pi(reinterpret_cast<__m64*>(outR + j), nearest);
        }
        int keptMask = _mm256_movemask_pd(kept);
        if (j < frames) {  // one frame, in lanes 0 and 2
            const __m256d y = _mm256_loadu_pd(shaped + 2 * j);
            const __m128 nearest = _mm256_cvtpd_ps(y);
            keptMask &= _mm256_movemask_pd(nearestFloatKeptQuad(y, nearest)) | 10;
            _mm_store_ss(outL + j, nearest);
            _mm_store_ss(outR + j, _mm_movehl_ps(nearest, nearest));
        }
        return keptMask == 15;
    }

    KORVANE_AVX_TARGET static void storeStep(const double* shaped, const double* noise, float* outL, float* outR,
                                             bool full) {
        const __m128 out = _mm256_cvtpd_ps(addFloatDitherQuad(_mm256_loadu_pd(shaped), _mm256_loadu_pd(noise)));
        if (full) {
            _mm_storel_pi(reinterpret_cast<__m64*>(outL), out);
            _mm_storeh_pi(reinterpret_cast<__m64*>(outR), out);
        } else {
            _mm_store_ss(outL, out);
            _mm_store_ss(outR, _mm_movehl_ps(out, out));
        }
    }
    KORVANE_AVX_TARGET static void storeStep(const double* shaped, const double*, double* outL, double* outR,
                                             bool full) {
        const __m128d left = _mm_loadu_pd(shaped), right = _mm_loadu_pd(shaped + 2);
        if (full) {
            _mm_storeu_pd(outL, left);
            _mm_storeu_pd(outR, right);
        } else {
            _mm_store_sd(outL, left);
            _mm_store_sd(outR, right);
        }
    }
};
using Form = AvxForm;

#include "stereo_frame_loop.inc"
#undef KORVANE_STEREO_TARGET

}  // namespace

KORVANE_AVX_TARGET void stereoFramesAvx(StereoState& st, const BlockCoefficients& k, const float* const* inputs,
                                        float* const* outputs, int32_t sampleFrames) {
    stereoFrames(st, k, inputs, outputs, sampleFrames);
    _mm256_zeroupper();  // no penalty for the SSE code that follows
}

KORVANE_AVX_TARGET void stereoFramesAvx(StereoState& st, const BlockCoefficients& k, const double* const* inputs,
                                        double* const* outputs, int32_t sampleFrames) {
    stereoFrames(st, k, inputs, outputs, sampleFrames);
    _mm256_zeroupper();
}

}  // namespace korvane

#endif
