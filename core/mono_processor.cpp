#include "mono_processor.h"

#include <cmath>
#include <cstddef>

#include "block_coefficients.h"
#include "floating_point_guard.h"
#include "output_shaper.h"

namespace korvane {

namespace {

// The frames of one call. Mode and bypass are fixed for the whole call, so
// each combination gets its own copy of the loop, in which the per-frame
// operations' tests of them fold away.
template <bool kWetMode, bool kBypassed>
void runFrames(GainState& gainState, NoiseState& noiseState, BlockCoefficients k, const float* input,
               float* output, uint32_t frameCount, uint32_t stride) {
    k.wetMode = kWetMode;
    k.bypassed = kBypassed;
    // The state lives in locals for the loop; the float buffers cannot alias it.
    GainState g = gainState;
    NoiseState noise = noiseState;
    for (uint32_t f = 0; f < frameCount; ++f) {
        const std::size_t at = static_cast<std::size_t>(f) * stride;
        const double dry = guardDenormal(static_cast<double>(input[at]), noise);
        double out = dry;
        if (!k.bypassed) {
            const double scaled = scaleInput(dry, k, g.gain);
            const double gain = updateGain(g, std::fabs(scaled), k);
            out = shapeSample(scaled, dry, gain, k);
        }
        stepNoise(noise);
        output[at] = static_cast<float>(addFloatDitherExtended(out, noise));
    }
    gainState = g;
    noiseState = noise;
}

}  // namespace

void processMonoBlock(GainState& gainState, NoiseState& noise, double sampleRate, float A, float B,
                      float C, float D, const float* input, float* output, uint32_t frameCount,
                      uint32_t stride) {
    const FloatingPointGuard fpGuard;
    const BlockCoefficients k = computeBlockCoefficients(sampleRate, ControlSet{A, B, C, D});
    if (frameCount == 0) return;
    if (k.bypassed) {
        runFrames<true, true>(gainState, noise, k, input, output, frameCount, stride);
    } else if (k.wetMode) {
        runFrames<true, false>(gainState, noise, k, input, output, frameCount, stride);
    } else {
        runFrames<false, false>(gainState, noise, k, input, output, frameCount, stride);
    }
}

}  // namespace korvane
