#include "mono_processor.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "block_coefficients.h"
#include "floating_point_guard.h"
#include "mono_processor_avx.h"
#include "output_shaper.h"

namespace korvane {

namespace {

// The SSE2 form of the frame loop: two lanes throughout.
#define KORVANE_MONO_TARGET
using LoopMinMax = SseMinMax;
constexpr uint32_t kShapeFrames = 2;
constexpr uint32_t kSpareFrames = 1;

inline void padSpareLanes(double* p, int32_t n) { p[n] = p[n - 1]; }

inline void gainsAheadOf(const GainState& g, WindowRun run, const double* t, const BlockCoefficients& k, double* gains,
                         double* ceilings, double* quotients) {
    gainsAhead(g, run, t, k, gains, ceilings, quotients);
}

inline void shapeFrames(double* scaled, const double* dry, const double* gains, const BlockCoefficients& k) {
    shapeSample(DoublePair::load(scaled), DoublePair::load(dry), DoublePair::load(gains), k).store(scaled);
}

inline bool storeNearestFloats(const double* shaped, uint32_t frames, float* out, uint32_t stride) {
    int kept = 3;
    for (uint32_t j = 0; j < frames; j += 2) {
        const bool both = j + 1 < frames;
        float left, right;
        kept &= ditherKeepsNearestFloat(DoublePair::load(shaped + j), left, right) | (both ? 0 : 2);
        out[static_cast<std::size_t>(j) * stride] = left;
        if (both) out[static_cast<std::size_t>(j + 1) * stride] = right;
    }
    return kept == 3;
}

#include "mono_frame_loop.inc"
#undef KORVANE_MONO_TARGET

}  // namespace

void processMonoBlockOn(LoopForm form, GainState& gainState, NoiseState& noise, double sampleRate, float A, float B,
                        float C, float D, const float* input, float* output, uint32_t frameCount, uint32_t stride) {
    const FloatingPointGuard fpGuard;  // AVX shares MXCSR with SSE
    const BlockCoefficients k = computeBlockCoefficients(sampleRate, ControlSet{A, B, C, D});
    if (frameCount == 0) return;
#if KORVANE_LOOP_AVX
    if (form == LoopForm::kAvx) {
        monoFramesAvx(gainState, noise, k, input, output, frameCount, stride);
        return;
    }
#else
    (void)form;
#endif
    monoFrames(gainState, noise, k, input, output, frameCount, stride);
}

void processMonoBlock(GainState& gainState, NoiseState& noise, double sampleRate, float A, float B, float C, float D,
                      const float* input, float* output, uint32_t frameCount, uint32_t stride) {
    processMonoBlockOn(fastestLoopForm(), gainState, noise, sampleRate, A, B, C, D, input, output, frameCount, stride);
}

}  // namespace korvane
