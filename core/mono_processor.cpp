#include "mono_processor.h"

#include <cmath>
#include <cstddef>

#include "block_coefficients.h"
#include "output_shaper.h"

namespace korvane {

void processMonoBlock(GainState& g, NoiseState& noise, double sampleRate, float A, float B, float C,
                      float D, const float* input, float* output, uint32_t frameCount,
                      uint32_t stride) {
    const BlockCoefficients k = computeBlockCoefficients(sampleRate, ControlSet{A, B, C, D});
    if (frameCount == 0) return;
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
}

}  // namespace korvane
