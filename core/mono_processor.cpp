#include "mono_processor.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "block_coefficients.h"
#include "floating_point_guard.h"
#include "loop_mode.h"
#include "mono_processor_avx.h"
#include "output_shaper.h"

namespace korvane {

namespace {

// The SSE2 form of the frame loop: two lanes throughout.
#define KORVANE_MONO_TARGET
struct Sse2Form {
    using MinMax = SseMinMax;
    static constexpr uint32_t kShapeFrames = 2;
    static constexpr uint32_t kSpareFrames = 1;

    static void padSpareLanes(double* p, int32_t n) { p[n] = p[n - 1]; }

    static void gainsAhead(const GainState& g, WindowRun run, double* t, double* gains) {
        korvane::gainsAhead(g, run, t, gains);
    }

    static void scalesAhead(const double* gains, int32_t frames, const BlockCoefficients& k, double* ceilings,
                            double* quotients) {
        korvane::scalesAhead(gains, frames, k, ceilings, quotients);
    }

    static void shapeFrames(double* scaled, const double* dry, const double* gains, const BlockCoefficients& k) {
        shapeSample(DoublePair::load(scaled), DoublePair::load(dry), DoublePair::load(gains), k).store(scaled);
    }

    static bool storeNearestFloats(const double* shaped, uint32_t frames, float* out, uint32_t stride) {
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
};
using Form = Sse2Form;

#include "mono_frame_loop.inc"
#undef KORVANE_MONO_TARGET

}  // namespace

bool monoLoopBuilt(MonoLoop loop) { return loop == MonoLoop::kSse2 || KORVANE_MONO_AVX; }

bool monoLoopRuns(MonoLoop loop) {
    if (loop == MonoLoop::kSse2) return true;
#if KORVANE_MONO_AVX
    // The processor's and the operating system's support (the wide registers
    // must be saved on a switch): libgcc's start-up code reads both before
    // any constructor of ours runs, and this only reads what it found.
    return __builtin_cpu_supports("avx") != 0;
#else
    return false;
#endif
}

MonoState freshMonoState() {
    MonoState state{};
    seedNoise(state.noise);
    return state;
}

void processMonoBlockOn(MonoLoop loop, MonoState& state, double sampleRate, ControlSet controls, const float* input,
                        float* output, uint32_t frameCount, uint32_t stride) {
    const FloatingPointGuard fpGuard;  // AVX shares MXCSR with SSE
    const BlockCoefficients k = computeBlockCoefficients(sampleRate, controls);
    if (frameCount == 0) return;
#if KORVANE_MONO_AVX
    if (loop == MonoLoop::kAvx) {
        monoFramesAvx(state, k, input, output, frameCount, stride);
        return;
    }
#else
    (void)loop;
#endif
    monoFrames(state, k, input, output, frameCount, stride);
}

void processMonoBlock(MonoState& state, double sampleRate, ControlSet controls, const float* input, float* output,
                      uint32_t frameCount, uint32_t stride) {
    const MonoLoop loop = monoLoopRuns(MonoLoop::kAvx) ? MonoLoop::kAvx : MonoLoop::kSse2;
    processMonoBlockOn(loop, state, sampleRate, controls, input, output, frameCount, stride);
}

}  // namespace korvane
