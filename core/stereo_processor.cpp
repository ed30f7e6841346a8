#include "stereo_processor.h"

#include "block_coefficients.h"
#include "double_pair.h"
#include "floating_point_guard.h"
#include "output_shaper.h"

namespace korvane {
namespace {

// One frame of both channels in, widened to double (exact for floats).
DoublePair loadFrame(const float* inL, const float* inR, int32_t i) {
    return DoublePair::ofFloats(inL[i], inR[i]);
}
DoublePair loadFrame(const double* inL, const double* inR, int32_t i) {
    return DoublePair::of(inL[i], inR[i]);
}

// One frame out: the 32-bit path dithers with the advanced states and rounds
// once to float; the 64-bit path stores the doubles as computed.
void storeFrame(DoublePair out, DoublePair states, float* outL, float* outR, int32_t i) {
    storeFloats(addFloatDither(out, states), outL[i], outR[i]);
}
void storeFrame(DoublePair out, DoublePair, double* outL, double* outR, int32_t i) {
    outL[i] = out.left();
    outR[i] = out.right();
}

template <class Sample>
void runStereo(StereoState& st, double sampleRate, ControlSet controls, const Sample* const* inputs,
               Sample* const* outputs, int32_t sampleFrames) {
    const FloatingPointGuard fpGuard(FloatingPointGuard::kSse);
    const BlockCoefficients k = computeBlockCoefficients(sampleRate, controls);
    if (sampleFrames <= 0) return;
    const Sample* inL = inputs[0];
    const Sample* inR = inputs[1];
    Sample* outL = outputs[0];
    Sample* outR = outputs[1];
    // The state lives in locals for the loop; the output buffers cannot alias it.
    GainState g = st.gain;
    NoiseState noiseL = st.noiseL;
    NoiseState noiseR = st.noiseR;
    DoublePair states = DoublePair::ofUnsigned(noiseL, noiseR);
    for (int32_t i = 0; i < sampleFrames; ++i) {
        // Both inputs are read before either output is written (in place).
        const DoublePair dry = guardDenormal(loadFrame(inL, inR, i), states);
        DoublePair out = dry;
        if (!k.bypassed) {
            const DoublePair scaled = scaleInput(dry, k, g.gain);
            const DoublePair magnitudes = abs(scaled);
            const double peak = fmaxC(magnitudes.left(), magnitudes.right());
            const double gain = updateGain(g, peak, k);
            out = shapeSample(scaled, dry, gain, k);
        }
        stepNoisePair(noiseL, noiseR);
        states = DoublePair::ofUnsigned(noiseL, noiseR);
        storeFrame(out, states, outL, outR, i);
    }
    st.gain = g;
    st.noiseL = noiseL;
    st.noiseR = noiseR;
}

}  // namespace

void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls,
                        const float* const* inputs, float* const* outputs, int32_t sampleFrames) {
    runStereo(state, sampleRate, controls, inputs, outputs, sampleFrames);
}

void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls,
                        const double* const* inputs, double* const* outputs, int32_t sampleFrames) {
    runStereo(state, sampleRate, controls, inputs, outputs, sampleFrames);
}

}  // namespace korvane
