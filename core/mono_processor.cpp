#include "mono_processor.h"

#include <cmath>
#include <cstddef>

#include "block_coefficients.h"
#include "floating_point_guard.h"
#include "output_shaper.h"

namespace korvane {

namespace {

// Frames are worked in chunks, each in two passes. The first runs the
// serial part frame after frame: guard, scaling, the gain computer and the
// generator. The second shapes, dithers and stores the chunk's frames, which
// no longer depend on each other: two frames at a time, side by side in one
// register. Every input of the chunk is read in the first pass, before any
// output of it is written, so in-place processing works.
constexpr uint32_t kChunkFrames = 64;

// Mode and bypass are fixed for the whole call, and so is whether a ceiling
// can be NaN, so each combination gets its own copy of the loop, in which the
// per-frame operations' tests fold away.
template <bool kWetMode, bool kBypassed, bool kCeilingIsANumber>
void runFrames(GainState& gainState, NoiseState& noiseState, BlockCoefficients k, const float* input,
               float* output, uint32_t frameCount, uint32_t stride) {
    k.wetMode = kWetMode;
    k.bypassed = kBypassed;
    // The state lives in locals for the loop; the float buffers cannot alias it.
    GainState g = gainState;
    NoiseState noise = noiseState;
    double dry[kChunkFrames], scaled[kChunkFrames], gain[kChunkFrames];
    NoiseState advanced[kChunkFrames];
    for (uint32_t start = 0; start < frameCount; start += kChunkFrames) {
        const uint32_t n = frameCount - start < kChunkFrames ? frameCount - start : kChunkFrames;
        const float* in = input + static_cast<std::size_t>(start) * stride;
        float* out = output + static_cast<std::size_t>(start) * stride;
        for (uint32_t j = 0; j < n; ++j) {
            dry[j] = guardDenormal(static_cast<double>(in[static_cast<std::size_t>(j) * stride]), noise);
            if (!k.bypassed) {
                scaled[j] = scaleInput(dry[j], k, g.gain);
                gain[j] = updateGain<kCeilingIsANumber>(g, std::fabs(scaled[j]), k);
            }
            advanced[j] = stepNoise(noise);
        }
        uint32_t j = 0;
        if (!k.bypassed) {
            for (; j + 1 < n; j += 2) {
                const DoublePair shaped =
                    shapeSample(DoublePair::of(scaled[j], scaled[j + 1]), DoublePair::of(dry[j], dry[j + 1]),
                                DoublePair::of(gain[j], gain[j + 1]), k);
                // The dither's exact double parts for both frames at once.
                const DoublePair scale = floatExponentScale(shaped, 62);
                const DoublePair base = DoublePair::ofUnsigned(advanced[j], advanced[j + 1]) - 2147483647.0;
                out[static_cast<std::size_t>(j) * stride] =
                    static_cast<float>(addExtendedDither(shaped.left(), base.left(), scale.left()));
                out[static_cast<std::size_t>(j + 1) * stride] =
                    static_cast<float>(addExtendedDither(shaped.right(), base.right(), scale.right()));
            }
        }
        for (; j < n; ++j) {
            const double shaped = k.bypassed ? dry[j] : shapeSample(scaled[j], dry[j], gain[j], k);
            out[static_cast<std::size_t>(j) * stride] = static_cast<float>(addFloatDitherExtended(shaped, advanced[j]));
        }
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
    const bool fast = ceilingStaysANumber(gainState, k);
    if (k.bypassed) {
        runFrames<true, true, false>(gainState, noise, k, input, output, frameCount, stride);
    } else if (k.wetMode) {
        fast ? runFrames<true, false, true>(gainState, noise, k, input, output, frameCount, stride)
             : runFrames<true, false, false>(gainState, noise, k, input, output, frameCount, stride);
    } else {
        fast ? runFrames<false, false, true>(gainState, noise, k, input, output, frameCount, stride)
             : runFrames<false, false, false>(gainState, noise, k, input, output, frameCount, stride);
    }
}

}  // namespace korvane
