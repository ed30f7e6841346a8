#include "mono_processor.h"

#include <atomic>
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
constexpr uint32_t kShapeFrames = 2;
constexpr uint32_t kSpareFrames = 1;

inline void padSpareLanes(double* p, int32_t n) { p[n] = p[n - 1]; }

inline void scalesAheadOf(const double* gains, int32_t frames, const BlockCoefficients& k, double* ceilings,
                          double* quotients) {
    scalesAhead(gains, frames, k, ceilings, quotients);
}

inline void shapeFrames(double* scaled, const double* dry, const double* gains, const BlockCoefficients& k) {
    shapeSample(DoublePair::load(scaled), DoublePair::load(dry), DoublePair::load(gains), k).store(scaled);
}

#include "mono_frame_loop.inc"
#undef KORVANE_MONO_TARGET

#if KORVANE_MONO_AVX
// Whether the AVX loop runs: chosen once, from the processor and the
// operating system (which must save the wide registers; libgcc checks both).
std::atomic<bool> useAvxLoop{[] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}()};
#endif

}  // namespace

void processMonoBlock(GainState& gainState, NoiseState& noise, double sampleRate, float A, float B,
                      float C, float D, const float* input, float* output, uint32_t frameCount,
                      uint32_t stride) {
    const FloatingPointGuard fpGuard;  // AVX shares MXCSR with SSE
    const BlockCoefficients k = computeBlockCoefficients(sampleRate, ControlSet{A, B, C, D});
    if (frameCount == 0) return;
#if KORVANE_MONO_AVX
    if (useAvxLoop.load(std::memory_order_relaxed)) {
        monoFramesAvx(gainState, noise, k, input, output, frameCount, stride);
        return;
    }
#endif
    monoFrames(gainState, noise, k, input, output, frameCount, stride);
}

bool allowMonoAvxLoop(bool allowed) {
#if KORVANE_MONO_AVX
    const bool available = __builtin_cpu_supports("avx") != 0;
    useAvxLoop.store(allowed && available, std::memory_order_relaxed);
    return allowed && available;
#else
    (void)allowed;
    return false;
#endif
}

}  // namespace korvane
