// The mono frame loop with AVX on its functions, four frames per 256-bit
// register: a 256-bit division costs about what a 128-bit one does, and
// shaping is mostly divisions. The steps it shares with the stereo form are
// in avx_lanes.h, which says how this file stays apart from the SSE2 code.
#include "mono_processor_avx.h"

#if KORVANE_LOOP_AVX

#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <utility>

#include "avx_lanes.h"
#include "loop_mode.h"

namespace korvane {

namespace {

#define KORVANE_MONO_TARGET KORVANE_AVX_TARGET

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

    KORVANE_MONO_TARGET static void gainsAhead(const GainState& g, WindowRun run, const double* t,
                                               const BlockCoefficients& k, double* gains, double* ceilings,
                                               double* quotients) {
        gainsAheadQuad(g, run, t, k, gains, ceilings, quotients);
    }

    // shapeSample of four frames, each with its own gain.
    KORVANE_MONO_TARGET static void shapeFrames(double* scaled, const double* dry, const double* gains,
                                                const BlockCoefficients& k) {
        _mm256_storeu_pd(scaled, shapeQuad(_mm256_loadu_pd(scaled), _mm256_loadu_pd(dry), _mm256_loadu_pd(gains), k));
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

KORVANE_AVX_TARGET void monoFramesAvx(MonoState& state, const BlockCoefficients& k, const float* input, float* output,
                                      uint32_t frameCount, uint32_t stride) {
    monoFrames(state, k, input, output, frameCount, stride);
    _mm256_zeroupper();  // no penalty for the SSE code that follows
}

}  // namespace korvane

#endif
