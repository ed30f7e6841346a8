// The mono frame loop with AVX on its functions, four frames per 256-bit
// register: a 256-bit division costs about what a 128-bit one does, and
// shaping is mostly divisions. The steps it shares with the stereo form are
// in avx_lanes.h, which says how this file stays apart from the SSE2 code.
#include "mono_processor_avx.h"

#if KORVANE_LOOP_AVX

#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <utility>

#include "avx_lanes.h"
#include "loop_form_check.h"
#include "loop_mode.h"
#include "run_length.h"

namespace korvane {

namespace {

#define KORVANE_MONO_TARGET KORVANE_AVX_TARGET

// The AVX form's steps (see checkMonoForm): the gain computer's run
// ahead, the shaper and the dither check of the SSE2 form, four frames per
// register, with the same constants and the operations in the same order.
struct AvxForm {
    using MinMax = VexMinMax;
    static constexpr uint32_t kStepFrames = 4;

    KORVANE_MONO_TARGET static void gainsAhead(const GainState& g, WindowRun run, const double* t,
                                               const BlockCoefficients& k, double* gains, double* ceilings,
                                               double* quotients) {
        gainsAheadQuad(g, run, t, k, gains, ceilings, quotients);
    }

    // guardDenormal of four frames, each with the generator state before it;
    // past the run's last frame the lanes repeat it. Always inlined, so that
    // the generator state stays in a register (clang kept it in memory).
    KORVANE_ALWAYS_INLINE KORVANE_MONO_TARGET static void guardStep(const float* input, uint32_t stride,
                                                                    uint32_t frames, NoiseState& noise,
                                                                    NoiseState* states, double* dry) {
        __m128 x;
        __m128i before;
        if (frames == 4) {
            x = stride == 1 ? _mm_loadu_ps(input)
                            : _mm_setr_ps(input[0], input[stride], input[2 * std::size_t{stride}],
                                          input[3 * std::size_t{stride}]);
            const NoiseState s0 = noise, s1 = stepNoise(noise), s2 = stepNoise(noise), s3 = stepNoise(noise);
            stepNoise(noise);
#if defined(__x86_64__)
            // Two states to a general register, moved over in two goes.
            const auto pair = [](NoiseState low, NoiseState high) {
                return static_cast<long long>(low | static_cast<uint64_t>(high) << 32);
            };
            before = _mm_insert_epi64(_mm_cvtsi64_si128(pair(s0, s1)), pair(s2, s3), 1);
#else
            before =
                _mm_setr_epi32(static_cast<int>(s0), static_cast<int>(s1), static_cast<int>(s2), static_cast<int>(s3));
#endif
        } else {
            const uint32_t last = frames - 1;
            const uint32_t second = last < 1 ? last : 1, third = last < 2 ? last : 2;
            x = _mm_setr_ps(input[0], input[second * std::size_t{stride}], input[third * std::size_t{stride}],
                            input[last * std::size_t{stride}]);
            NoiseState s[4] = {noise, noise, noise, noise};
            for (uint32_t i = 1; i < frames; ++i) s[i] = stepNoise(noise);
            stepNoise(noise);
            const auto lane = [&](uint32_t i) { return static_cast<int>(s[i]); };
            before = _mm_setr_epi32(lane(0), lane(second), lane(third), lane(last));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(states), before);
        const __m256d widened = _mm256_add_pd(statesLessHalfRange(before), _mm256_set1_pd(2147483648.0));
        _mm256_storeu_pd(dry, guardDenormalQuad(_mm256_cvtps_pd(x), widened));
    }

    // The scaled input of four frames, with the wet-mode quotients worked out
    // ahead; its magnitudes limited by the ceilings (limitPeak).
    template <bool kWetMode, bool kCeilingIsANumber>
    KORVANE_MONO_TARGET static __m256d limitStep(const double* dry, const double* quotients, const double* ceilings,
                                                 const BlockCoefficients& k, double* scaled) {
        const __m256d x = _mm256_loadu_pd(dry);
        const __m256d s =
            kWetMode ? _mm256_mul_pd(x, _mm256_loadu_pd(quotients)) : _mm256_div_pd(x, _mm256_set1_pd(k.threshold));
        _mm256_storeu_pd(scaled, s);
        const __m256d peaks = _mm256_andnot_pd(_mm256_set1_pd(-0.0), s);
        const __m256d c = _mm256_loadu_pd(ceilings);
        return kCeilingIsANumber ? minQuad(peaks, c) : fminCQuad(peaks, c);
    }
    KORVANE_MONO_TARGET static double peakAt(__m256d peaks, uint32_t i) {
        const __m128d half = i < 2 ? _mm256_castpd256_pd128(peaks) : _mm256_extractf128_pd(peaks, 1);
        return _mm_cvtsd_f64(i % 2 == 0 ? half : _mm_unpackhi_pd(half, half));
    }

    // shapeSample of four frames, each with its own gain.
    KORVANE_MONO_TARGET static void shapeFrames(double* scaled, const double* dry, const double* gains,
                                                const BlockCoefficients& k) {
        _mm256_storeu_pd(scaled, shapeQuad(_mm256_loadu_pd(scaled), _mm256_loadu_pd(dry), _mm256_loadu_pd(gains), k));
    }

    // ditherKeepsNearestFloat (noise_source.h) and the stores, four frames at
    // a time; the comparisons of the full steps are gathered in one mask.
    KORVANE_MONO_TARGET static bool storeNearestFloats(const double* shaped, uint32_t frames, float* out,
                                                       uint32_t stride) {
        __m256d kept = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
        uint32_t j = 0;
        for (; j + 4 <= frames; j += 4) {
            const __m256d y = _mm256_loadu_pd(shaped + j);
            const __m128 nearest = _mm256_cvtpd_ps(y);
            kept = _mm256_and_pd(kept, nearestFloatKeptQuad(y, nearest));
            if (stride == 1) {
                _mm_storeu_ps(out + j, nearest);
            } else {
                storeLanes(nearest, 4, out + static_cast<std::size_t>(j) * stride, stride);
            }
        }
        int keptMask = _mm256_movemask_pd(kept);
        if (j < frames) {  // the lanes past the run count as kept
            const uint32_t left = frames - j;
            const __m256d y = _mm256_loadu_pd(shaped + j);
            const __m128 nearest = _mm256_cvtpd_ps(y);
            keptMask &= _mm256_movemask_pd(nearestFloatKeptQuad(y, nearest)) | ((15 << left) & 15);
            storeLanes(nearest, left, out + static_cast<std::size_t>(j) * stride, stride);
        }
        return keptMask == 15;
    }

    // The first frames of four floats, stride apart.
    KORVANE_MONO_TARGET static void storeLanes(__m128 values, uint32_t frames, float* out, uint32_t stride) {
        float lanes[4];
        _mm_storeu_ps(lanes, values);
        for (uint32_t i = 0; i < frames; ++i) out[static_cast<std::size_t>(i) * stride] = lanes[i];
    }
};
using Form = AvxForm;

#include "mono_frame_loop.inc"
#undef KORVANE_MONO_TARGET

}  // namespace

KORVANE_AVX_TARGET void monoFramesAvx(MonoState& state, const BlockCoefficients& k, const float* input, float* output,
                                      uint32_t frameCount, uint32_t stride) {
    monoFrames(state, k, input, output, frameCount, stride);
    _mm256_zeroupper();  // no penalty for the SSE code that follows
}

}  // namespace korvane

#endif
