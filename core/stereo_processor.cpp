#include "stereo_processor.h"

#include <cmath>

#include "block_coefficients.h"
#include "output_shaper.h"

namespace korvane {
namespace {

template <class Sample, class StoreFrame>
void runStereo(StereoState& st, double sampleRate, ControlSet controls, const Sample* const* inputs,
               Sample* const* outputs, int32_t sampleFrames, StoreFrame store) {
    const BlockCoefficients k = computeBlockCoefficients(sampleRate, controls);
    if (sampleFrames <= 0) return;
    const Sample* inL = inputs[0];
    const Sample* inR = inputs[1];
    Sample* outL = outputs[0];
    Sample* outR = outputs[1];
    for (int32_t i = 0; i < sampleFrames; ++i) {
        // Both inputs are read before either output is written (in place).
        const double dryL = guardDenormal(static_cast<double>(inL[i]), st.noiseL);
        const double dryR = guardDenormal(static_cast<double>(inR[i]), st.noiseR);
        double l = dryL;
        double r = dryR;
        if (!k.bypassed) {
            const double scaledL = scaleInput(dryL, k, st.gain.gain);
            const double scaledR = scaleInput(dryR, k, st.gain.gain);
            const double peak = std::fmax(std::fabs(scaledL), std::fabs(scaledR));
            const double gain = updateGain(st.gain, peak, k);
            l = shapeSample(scaledL, dryL, gain, k);
            r = shapeSample(scaledR, dryR, gain, k);
        }
        stepNoisePair(st.noiseL, st.noiseR);
        store(outL[i], outR[i], l, r, st);
    }
}

}  // namespace

void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls,
                        const float* const* inputs, float* const* outputs, int32_t sampleFrames) {
    runStereo(state, sampleRate, controls, inputs, outputs, sampleFrames,
              [](float& outL, float& outR, double l, double r, const StereoState& st) {
                  outL = static_cast<float>(addFloatDither(l, st.noiseL));
                  outR = static_cast<float>(addFloatDither(r, st.noiseR));
              });
}

void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls,
                        const double* const* inputs, double* const* outputs, int32_t sampleFrames) {
    runStereo(state, sampleRate, controls, inputs, outputs, sampleFrames,
              [](double& outL, double& outR, double l, double r, const StereoState&) {
                  outL = l;
                  outR = r;
              });
}

}  // namespace korvane
