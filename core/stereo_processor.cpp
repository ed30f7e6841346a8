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

// A frame is done in two parts. The first is the serial part, which each
// frame needs the previous frame's result for: guard, scaling, the shared
// gain computer and the generators. The second shapes, dithers and stores;
// no other frame waits for it, but its chain of dependent operations is long.
// Done one after the other, the second part of one frame would hold up the
// first part of the next. So the loop is pipelined by a chunk of frames: each
// step finishes a frame of the previous chunk and begins one of the current
// chunk, two independent strands the processor overlaps. Every input is read
// (begun) before the output of its frame is written (finished), so in-place
// processing works.
constexpr int32_t kChunkFrames = 64;

// What the first part of a frame hands to the second.
struct BegunFrame {
    DoublePair dry;
    DoublePair scaled;
    DoublePair states;  // after this frame's advance, for the dither
    double gain;
};

// Mode and bypass are fixed for the whole call, and so is whether a ceiling
// can be NaN, so each combination gets its own copy of the loop, in which the
// per-frame operations' tests fold away.
template <bool kWetMode, bool kBypassed, bool kCeilingIsANumber, class Sample>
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
    BegunFrame chunk[kChunkFrames];

    const auto begin = [&](BegunFrame& b, int32_t i) {
        b.dry = guardDenormal(loadFrame(inL, inR, i), states);
        if (!k.bypassed) {
            b.scaled = scaleInput(b.dry, k, g.gain);
            const DoublePair magnitudes = abs(b.scaled);
            b.gain = updateGain<kCeilingIsANumber>(g, fmaxC(magnitudes.left(), magnitudes.right()), k);
        }
        stepNoisePair(noiseL, noiseR);
        states = DoublePair::ofUnsigned(noiseL, noiseR);
        b.states = states;
    };
    const auto finish = [&](const BegunFrame& b, int32_t i) {
        const DoublePair out = k.bypassed ? b.dry : shapeSample(b.scaled, b.dry, b.gain, k);
        storeFrame(out, b.states, outL, outR, i);
    };

    int32_t begun = sampleFrames < kChunkFrames ? sampleFrames : kChunkFrames;
    for (int32_t j = 0; j < begun; ++j) begin(chunk[j], j);
    for (int32_t finished = 0; finished < sampleFrames;) {
        const int32_t pending = begun - finished;  // frames in the chunk buffer
        const int32_t next = sampleFrames - begun < kChunkFrames ? sampleFrames - begun : kChunkFrames;
        int32_t j = 0;
        for (; j < next; ++j) {
            finish(chunk[j], finished + j);  // reads the slot before it is reused
            begin(chunk[j], begun + j);
        }
        for (; j < pending; ++j) finish(chunk[j], finished + j);
        finished += pending;
        begun += next;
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
    const bool fast = ceilingStaysANumber(st.gain, k);
    if (k.bypassed) {
        runFrames<true, true, false>(st, k, inputs, outputs, sampleFrames);
    } else if (k.wetMode) {
        fast ? runFrames<true, false, true>(st, k, inputs, outputs, sampleFrames)
             : runFrames<true, false, false>(st, k, inputs, outputs, sampleFrames);
    } else {
        fast ? runFrames<false, false, true>(st, k, inputs, outputs, sampleFrames)
             : runFrames<false, false, false>(st, k, inputs, outputs, sampleFrames);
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
