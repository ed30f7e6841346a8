#include "stereo_processor.h"

#include <type_traits>
#include <utility>

#include "block_coefficients.h"
#include "double_pair.h"
#include "floating_point_guard.h"
#include "loop_mode.h"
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

// Frames are worked in runs of up to kRunFrames that stop at a window close
// (see WindowRun). A run is planned with its gains and what follows from them
// (ceilings, wet-mode scales), two frames at a time. Then each frame is done
// in two steps. The serial step is the one each frame needs the previous
// frame's result for: guard, scaling, envelope and generators. The output
// step shapes, dithers and stores; no other frame waits for it, but its
// chain of dependent operations is long. Done one after the other, the
// output step of one frame would hold up the serial step of the next. So the
// loop is pipelined by run: each step of the loop takes a frame of the
// previous run through its output step and one of the current run through
// its serial step, two independent strands the processor overlaps. Every
// input is read (serial step) before the output of its frame is written
// (output step), so in-place processing works.
constexpr int32_t kRunFrames = 64;

// A run of frames between its serial steps and its output steps.
struct RunInProgress {
    int32_t start;
    WindowRun window;
    // gains[j + 1] is the new gain of frame j; one slot more than a run for
    // the spare lane of an odd count.
    double gains[kRunFrames + 2];
    DoublePair dry[kRunFrames];
    DoublePair scaled[kRunFrames];
    DoublePair advanced[kRunFrames];  // generator states after each frame, for the dither
};

template <class Mode, class Sample>
void runFrames(StereoState& st, BlockCoefficients k, const Sample* const* inputs, Sample* const* outputs,
               int32_t sampleFrames) {
    k.wetMode = Mode::kWetMode;
    k.bypassed = Mode::kBypassed;
    // The state lives in locals for the loop; the output buffers cannot alias it.
    GainState g = st.gain;
    NoiseState noiseL = st.noiseL;
    NoiseState noiseR = st.noiseR;
    DoublePair states = DoublePair::ofUnsigned(noiseL, noiseR);
    double t[kRunFrames + 1], ceilings[kRunFrames + 1], quotients[kRunFrames + 1];
    RunInProgress runs[2];

    // Plans the run that starts at frame start (none past the end).
    const auto planRun = [&](RunInProgress& r, int32_t start) {
        const int32_t left = sampleFrames - start;
        r.start = start;
        r.window = {left < kRunFrames ? left : kRunFrames, false};
        if (!k.bypassed && r.window.frames > 0) {
            r.window = advanceWindowPos(g, k, t, r.window.frames);
            gainsAhead(g, r.window, t, r.gains);
            scalesAhead(r.gains, r.window.frames, k, ceilings, quotients);
        }
    };
    const auto serialStep = [&](RunInProgress& r, int32_t j) {
        r.dry[j] = guardDenormal(loadFrame(inputs[0] + r.start, inputs[1] + r.start, j), states);
        if (!k.bypassed) {
            // The scaled input, with the wet-mode quotient worked out ahead.
            r.scaled[j] = k.wetMode ? r.dry[j] * quotients[j] : r.dry[j] / k.threshold;
            const DoublePair magnitudes = abs(r.scaled[j]);
            followPeak<Mode::kCeilingIsANumber>(g, fmaxC(magnitudes.left(), magnitudes.right()), ceilings[j], k);
        }
        stepNoisePair(noiseL, noiseR);
        states = DoublePair::ofUnsigned(noiseL, noiseR);
        r.advanced[j] = states;
    };
    // After a run's serial steps: its window close, if any, and its last gain.
    const auto endSerialSteps = [&](RunInProgress& r) {
        if (!k.bypassed && r.window.frames > 0) endWindowRun(g, r.window, r.gains);
    };
    // With shaping, the 32-bit path's dither makes the chain of an output
    // step so long that too few frames fit in the processor's window to
    // overlap; there the shaped frames are kept (in place of the scaled
    // ones) and dithered and stored in a pass of their own.
    constexpr bool kStoreApart = !Mode::kBypassed && std::is_same<Sample, float>::value;
    const auto store = [&](const DoublePair& out, const RunInProgress& r, int32_t j) {
        storeFrame(out, r.advanced[j], outputs[0] + r.start, outputs[1] + r.start, j);
    };
    const auto outputStep = [&](RunInProgress& r, int32_t j) {
        const DoublePair out = k.bypassed ? r.dry[j] : shapeSample(r.scaled[j], r.dry[j], r.gains[j + 1], k);
        if constexpr (kStoreApart) {
            r.scaled[j] = out;
        } else {
            store(out, r, j);
        }
    };

    RunInProgress* previous = &runs[0];
    RunInProgress* current = &runs[1];
    planRun(*previous, 0);
    for (int32_t j = 0; j < previous->window.frames; ++j) serialStep(*previous, j);
    endSerialSteps(*previous);
    while (previous->window.frames > 0) {
        planRun(*current, previous->start + previous->window.frames);
        const int32_t finishing = previous->window.frames;
        const int32_t beginning = current->window.frames;
        int32_t j = 0;
        for (; j < finishing && j < beginning; ++j) {
            outputStep(*previous, j);
            serialStep(*current, j);
        }
        for (; j < finishing; ++j) outputStep(*previous, j);
        for (; j < beginning; ++j) serialStep(*current, j);
        endSerialSteps(*current);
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
    runInLoopMode(k, st.gain, [&](auto mode) { runFrames<decltype(mode)>(st, k, inputs, outputs, sampleFrames); });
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
