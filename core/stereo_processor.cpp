#include "stereo_processor.h"

#include <type_traits>
#include <utility>

#include "block_coefficients.h"
#include "double_pair.h"
#include "floating_point_guard.h"
#include "output_shaper.h"

namespace korvane {
namespace {

// One frame of both channels in, widened to double (exact for floats).
DoublePair loadFrame(const float* inL, const float* inR, int32_t i) { return DoublePair::ofFloats(inL[i], inR[i]); }
DoublePair loadFrame(const double* inL, const double* inR, int32_t i) { return DoublePair::of(inL[i], inR[i]); }

// One frame out: the 32-bit path dithers with the advanced states and rounds
// once to float; the 64-bit path stores the doubles as computed.
void storeFrame(DoublePair out, DoublePair states, float* outL, float* outR, int32_t i) {
    storeFloats(addFloatDither(out, states), outL[i], outR[i]);
}
void storeFrame(DoublePair out, DoublePair, double* outL, double* outR, int32_t i) {
    outL[i] = out.left();
    outR[i] = out.right();
}

// Frames are worked in runs of up to kChunkFrames that stop at a window
// close (see WindowRun). A run begins with its gains and what follows from
// them (ceilings, wet-mode scales), two frames at a time. Then each frame is
// done in two parts. The first is the serial part, which each frame needs
// the previous frame's result for: guard, scaling, envelope and generators.
// The second shapes, dithers and stores; no other frame waits for it, but
// its chain of dependent operations is long. Done one after the other, the
// second part of one frame would hold up the first part of the next. So the
// loop is pipelined by run: each step finishes a frame of the previous run
// and begins one of the current run, two independent strands the processor
// overlaps. Every input is read (begun) before the output of its frame is
// written (finished), so in-place processing works.
constexpr int32_t kChunkFrames = 64;

// A run of frames between its first and its second part.
struct BegunRun {
    int32_t start;
    WindowRun window;
    // gains[j + 1] is the new gain of frame j; one slot more than a chunk
    // for the spare lane of an odd count.
    double gains[kChunkFrames + 2];
    DoublePair dry[kChunkFrames];
    DoublePair scaled[kChunkFrames];
    DoublePair advanced[kChunkFrames];  // generator states after each frame, for the dither
};

// Mode and bypass are fixed for the whole call, and so is whether a ceiling
// can be NaN, so each combination gets its own copy of the loop, in which the
// per-frame operations' tests fold away.
template <bool kWetMode, bool kBypassed, bool kCeilingIsANumber, class Sample>
void runFrames(StereoState& st, BlockCoefficients k, const Sample* const* inputs, Sample* const* outputs,
               int32_t sampleFrames) {
    k.wetMode = kWetMode;
    k.bypassed = kBypassed;
    // The state lives in locals for the loop; the output buffers cannot alias it.
    GainState g = st.gain;
    NoiseState noiseL = st.noiseL;
    NoiseState noiseR = st.noiseR;
    DoublePair states = DoublePair::ofUnsigned(noiseL, noiseR);
    double t[kChunkFrames + 1], ceilings[kChunkFrames + 1], quotients[kChunkFrames + 1];
    BegunRun runs[2];

    // Plans the run that starts at frame start (none past the end).
    const auto plan = [&](BegunRun& r, int32_t start) {
        const int32_t left = sampleFrames - start;
        r.start = start;
        r.window = {left < kChunkFrames ? left : kChunkFrames, false};
        if (!k.bypassed && r.window.frames > 0) {
            r.window = advanceWindowPos(g, k, t, r.window.frames);
            gainsAhead(g, r.window, t, r.gains);
            scalesAhead(r.gains, r.window.frames, k, ceilings, quotients);
        }
    };
    const auto begin = [&](BegunRun& r, int32_t j) {
        r.dry[j] = guardDenormal(loadFrame(inputs[0] + r.start, inputs[1] + r.start, j), states);
        if (!k.bypassed) {
            // scaleInput, with the wet-mode quotient worked out ahead.
            r.scaled[j] = k.wetMode ? r.dry[j] * quotients[j] : r.dry[j] / k.threshold;
            const DoublePair magnitudes = abs(r.scaled[j]);
            followPeak<kCeilingIsANumber>(g, fmaxC(magnitudes.left(), magnitudes.right()), ceilings[j], k);
        }
        stepNoisePair(noiseL, noiseR);
        states = DoublePair::ofUnsigned(noiseL, noiseR);
        r.advanced[j] = states;
    };
    const auto endBegun = [&](BegunRun& r) {
        if (!k.bypassed && r.window.frames > 0) finishRun(g, r.window, r.gains);
    };
    // With shaping, the 32-bit path's dither makes the chain of a finished
    // frame so long that too few frames fit in the processor's window to
    // overlap; there the shaped frames are kept (in place of the scaled
    // ones) and dithered and stored in a pass of their own.
    constexpr bool kStoreApart = !kBypassed && std::is_same<Sample, float>::value;
    const auto store = [&](const DoublePair& out, const BegunRun& r, int32_t j) {
        storeFrame(out, r.advanced[j], outputs[0] + r.start, outputs[1] + r.start, j);
    };
    const auto finish = [&](BegunRun& r, int32_t j) {
        const DoublePair out = k.bypassed ? r.dry[j] : shapeSample(r.scaled[j], r.dry[j], r.gains[j + 1], k);
        if constexpr (kStoreApart) {
            r.scaled[j] = out;
        } else {
            store(out, r, j);
        }
    };

    BegunRun* previous = &runs[0];
    BegunRun* current = &runs[1];
    plan(*previous, 0);
    for (int32_t j = 0; j < previous->window.frames; ++j) begin(*previous, j);
    endBegun(*previous);
    while (previous->window.frames > 0) {
        plan(*current, previous->start + previous->window.frames);
        const int32_t finishing = previous->window.frames;
        const int32_t beginning = current->window.frames;
        int32_t j = 0;
        for (; j < finishing && j < beginning; ++j) {
            finish(*previous, j);
            begin(*current, j);
        }
        for (; j < finishing; ++j) finish(*previous, j);
        for (; j < beginning; ++j) begin(*current, j);
        endBegun(*current);
        if constexpr (kStoreApart) {
            for (j = 0; j < finishing; ++j) store(previous->scaled[j], *previous, j);
        }
        std::swap(previous, current);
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

StereoState freshStereoState() {
    StereoState state{};
    seedNoise(state.noiseL);
    seedNoise(state.noiseR);
    return state;
}

void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls, const float* const* inputs,
                        float* const* outputs, int32_t sampleFrames) {
    runStereo(state, sampleRate, controls, inputs, outputs, sampleFrames);
}

void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls, const double* const* inputs,
                        double* const* outputs, int32_t sampleFrames) {
    runStereo(state, sampleRate, controls, inputs, outputs, sampleFrames);
}

}  // namespace korvane
