/*
 * Processes one channel's block: the coefficients come from the cache in the caller's state, a
 * frame loop runs over the samples, and the gain change is then taken from the state that loop
 * leaves. Sse2Form supplies the loop's steps and must be aliased as Form before
 * mono_frame_loop.inc is included. The entry point without a form argument passes on
 * fastestLoopForm().
 */
#include "mono_processor.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "block_coefficients.h"
#include "coefficient_cache.h"
#include "floating_point_guard.h"
#include "gain_change.h"
#include "loop_form_check.h"
#include "loop_mode.h"
#include "mono_processor_avx.h"
#include "output_shaper.h"
#include "run_length.h"

namespace korvane {

namespace {

// The SSE2 form of the frame loop: two frames side by side.
#define KORVANE_MONO_TARGET
struct Sse2Form {
    using MinMax = SseMinMax;
    static constexpr uint32_t kStepFrames = 2;

    static void gainsAhead(const GainState& g, WindowRun run, const double* t, const BlockCoefficients& k,
                           double* gains, double* ceilings, double* quotients) {
        // Qualified, since the plain name would find this member and recurse.
        korvane::gainsAhead(g, run, t, k, gains, ceilings, quotients);
    }

    KORVANE_ALWAYS_INLINE static void guardStep(const float* input, uint32_t stride, uint32_t frames, NoiseState& noise,
                                                NoiseState* states, double* dry) {
        const bool both = frames > 1;
        // The guard uses the state from before each frame's step, and the generator advances once
        // per frame: from s0, two frames use s0 and s1 and leave s2, one frame uses s0 and leaves
        // s1.
        const NoiseState before = noise, second = stepNoise(noise);
        if (both) stepNoise(noise);
        states[0] = before;
        states[1] = second;
        // For a single frame the right lane repeats input[0], because input[stride] may lie past
        // the buffer.
        const DoublePair x = DoublePair::ofFloats(input[0], input[both ? stride : 0]);
        guardDenormal(x, DoublePair::ofUnsigned(before, both ? second : before)).store(dry);
    }

    // The scaled input, with the wet-mode quotients worked out ahead; its
    // magnitudes limited by the ceilings.
    template <bool kWetMode, bool kCeilingIsANumber>
    static DoublePair limitStep(const double* dry, const double* quotients, const double* ceilings,
                                const BlockCoefficients& k, double* scaled) {
        const DoublePair x = DoublePair::load(dry);
        const DoublePair s = kWetMode ? x * DoublePair::load(quotients) : x / k.threshold;
        s.store(scaled);
        const DoublePair c = DoublePair::load(ceilings);
        // The cheaper minimum is taken only when the mode rules out a NaN ceiling.
        return kCeilingIsANumber ? fminNotNaN(abs(s), c) : fminC(abs(s), c);
    }
    static double peakAt(DoublePair peaks, uint32_t i) { return i == 0 ? peaks.left() : peaks.right(); }

    static void shapeFrames(double* scaled, const double* dry, const double* gains, const BlockCoefficients& k) {
        shapeSample(DoublePair::load(scaled), DoublePair::load(dry), DoublePair::load(gains), k).store(scaled);
    }

    static bool storeNearestFloats(const double* shaped, uint32_t frames, float* out, uint32_t stride) {
        int kept = 3;
        for (uint32_t j = 0; j < frames; j += 2) {
            const bool both = j + 1 < frames;
            float left, right;
            // For an odd count the last right lane counts as kept: with 3 frames, j = 2 ORs in 2
            // and only the left bit decides. That lane is still loaded, so shaped needs a readable
            // element there.
            kept &= ditherKeepsNearestFloat(DoublePair::load(shaped + j), left, right) | (both ? 0 : 2);
            out[static_cast<std::size_t>(j) * stride] = left;
            if (both) out[static_cast<std::size_t>(j + 1) * stride] = right;
        }
        // False comes after every float is stored, so the caller has to overwrite those the dither
        // may change.
        return kept == 3;
    }
};
using Form = Sse2Form;

#include "mono_frame_loop.inc"
#undef KORVANE_MONO_TARGET

}  // namespace

MonoState freshMonoState() {
    MonoState state{};
    // Needed because value-initialization leaves 0, which xorshift never leaves.
    seedNoise(state.noise);
    return state;
}

void processMonoBlockOn(LoopForm form, MonoState& state, double sampleRate, ControlSet controls, const float* input,
                        float* output, uint32_t frameCount, uint32_t stride) {
    // Declared first so that it covers the loop and gainChangeFactor alike.
    const FloatingPointGuard fpGuard;  // AVX shares MXCSR with SSE
    const BlockCoefficients& k = cachedBlockCoefficients(state.coefficients, sampleRate, controls);
    // Returns before gainChange is written, so an empty call keeps the previous value.
    if (frameCount == 0) return;
#if KORVANE_LOOP_AVX
    if (form == LoopForm::kAvx) {
        monoFramesAvx(state, k, input, output, frameCount, stride);
    } else {
        monoFrames(state, k, input, output, frameCount, stride);
    }
#else
    (void)form;
    monoFrames(state, k, input, output, frameCount, stride);
#endif
    state.gainChange = gainChangeFactor(state.gain, k);
}

void processMonoBlock(MonoState& state, double sampleRate, ControlSet controls, const float* input, float* output,
                      uint32_t frameCount, uint32_t stride) {
    processMonoBlockOn(fastestLoopForm(), state, sampleRate, controls, input, output, frameCount, stride);
}

}  // namespace korvane
