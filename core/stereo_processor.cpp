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

// Frames are worked in chunks, each in two passes. The first runs the
// serial part frame after frame: guard, scaling, the shared gain computer and
// the generators. The second shapes, dithers and stores the chunk's frames,
// which no longer depend on each other, so the processor can overlap them
// (in one pass the long per-frame chain of the shaper stalls the loop). Every
// frame's input is read in the first pass, before any output of the chunk is
// written, so in-place processing works.
constexpr int32_t kChunkFrames = 64;

// Mode and bypass are fixed for the whole call, so each combination gets its
// own copy of the loop, in which the per-frame operations' tests fold away.
template <bool kWetMode, bool kBypassed, class Sample>
void runFrames(StereoState& st, BlockCoefficients k, const Sample* const* inputs, Sample* const* outputs,
               int32_t sampleFrames) {
    k.wetMode = kWetMode;
    k.bypassed = kBypassed;
    const Sample* inL = inputs[0];
    const Sample* inR = inputs[1];
    Sample* outL = outputs[0];
    Sample* outR = outputs[1];
    // The state lives in locals for the loop; the output buffers cannot alias it.
    GainState g = st.gain;
    NoiseState noiseL = st.noiseL;
    NoiseState noiseR = st.noiseR;
    DoublePair states = DoublePair::ofUnsigned(noiseL, noiseR);
    DoublePair dry[kChunkFrames], scaled[kChunkFrames], advanced[kChunkFrames];
    double gain[kChunkFrames];
    for (int32_t start = 0; start < sampleFrames; start += kChunkFrames) {
        const int32_t n = sampleFrames - start < kChunkFrames ? sampleFrames - start : kChunkFrames;
        for (int32_t j = 0; j < n; ++j) {
            dry[j] = guardDenormal(loadFrame(inL, inR, start + j), states);
            if (!k.bypassed) {
                scaled[j] = scaleInput(dry[j], k, g.gain);
                const DoublePair magnitudes = abs(scaled[j]);
                gain[j] = updateGain(g, fmaxC(magnitudes.left(), magnitudes.right()), k);
            }
            stepNoisePair(noiseL, noiseR);
            states = DoublePair::ofUnsigned(noiseL, noiseR);
            advanced[j] = states;
        }
        for (int32_t j = 0; j < n; ++j) {
            const DoublePair out = k.bypassed ? dry[j] : shapeSample(scaled[j], dry[j], gain[j], k);
            storeFrame(out, advanced[j], outL, outR, start + j);
        }
    }
    st.gain = g;
    st.noiseL = noiseL;
    st.noiseR = noiseR;
}

template <class Sample>
void runStereo(StereoState& st, double sampleRate, ControlSet controls, const Sample* const* inputs,
               Sample* const* outputs, int32_t sampleFrames) {
    const FloatingPointGuard fpGuard;
    const BlockCoefficients k = computeBlockCoefficients(sampleRate, controls);
    if (sampleFrames <= 0) return;
    if (k.bypassed) {
        runFrames<true, true>(st, k, inputs, outputs, sampleFrames);
    } else if (k.wetMode) {
        runFrames<true, false>(st, k, inputs, outputs, sampleFrames);
    } else {
        runFrames<false, false>(st, k, inputs, outputs, sampleFrames);
    }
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
