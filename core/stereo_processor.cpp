#include "stereo_processor.h"

#include <type_traits>
#include <utility>

#include "block_coefficients.h"
#include "coefficient_cache.h"
#include "double_pair.h"
#include "floating_point_guard.h"
#include "gain_change.h"
#include "loop_form_check.h"
#include "loop_mode.h"
#include "output_shaper.h"
#include "run_length.h"
#include "stereo_processor_avx.h"

namespace korvane {
namespace {

// The SSE2 form of the frame loop: a step is one frame, both channels in one
// register.
#define KORVANE_STEREO_TARGET
struct Sse2Form {
    using MinMax = SseMinMax;
    static constexpr int32_t kStepFrames = 1;
    static constexpr int32_t kAheadFrames = 2;

    static void gainsAhead(const GainState& g, WindowRun run, const double* t, const BlockCoefficients& k,
                           double* gains, double* ceilings, double* quotients) {
        korvane::gainsAhead(g, run, t, k, gains, ceilings, quotients);
    }

    // The generator states after the previous frame, as doubles: the guard's
    // states for this frame, the dither's for the previous one.
    using NoiseLanes = DoublePair;
    static NoiseLanes noiseLanes(NoiseState left, NoiseState right) { return DoublePair::ofUnsigned(left, right); }

    static DoublePair advanceNoise(NoiseState& left, NoiseState& right, bool, NoiseLanes& lanes, double* slot) {
        const DoublePair before = lanes;
        stepNoisePair(left, right);
        lanes = DoublePair::ofUnsigned(left, right);
        lanes.store(slot);
        return before;
    }

    // One frame of both channels in, widened to double (exact for floats).
    static DoublePair loadFrame(const float* inL, const float* inR) { return DoublePair::ofFloats(*inL, *inR); }
    static DoublePair loadFrame(const double* inL, const double* inR) { return DoublePair::of(*inL, *inR); }

    template <class Sample>
    static void guardStep(const Sample* inL, const Sample* inR, bool, DoublePair states, double* dry) {
        guardDenormal(loadFrame(inL, inR), states).store(dry);
    }

    // The scaled input of both channels, with the wet-mode quotient worked
    // out ahead; the peak is the larger magnitude, limited by the ceiling.
    // With a ceiling that is a number, the larger magnitude is taken both
    // ways round: each lane of the processor's max is that magnitude or, for
    // a NaN, the other operand (the lane with the NaN channel first gives the
    // NaN, the other lane the other channel's magnitude), and the smaller of
    // the two limited lanes is fmin(fmax(left, right), ceiling) in every case.
    template <bool kWetMode, bool kCeilingIsANumber>
    static double limitStep(const double* dry, const double* quotients, const double* ceilings,
                            const BlockCoefficients& k, double* scaled) {
        const DoublePair x = DoublePair::load(dry);
        const DoublePair s = kWetMode ? x * *quotients : x / k.threshold;
        s.store(scaled);
        const DoublePair magnitudes = abs(s);
        if constexpr (kCeilingIsANumber) {
            const DoublePair larger = fmaxBothWays(magnitudes);
            return fminNotNaN(fminNotNaN(larger.left(), *ceilings), fminNotNaN(larger.right(), *ceilings));
        } else {
            return fminC(fmaxC(magnitudes.left(), magnitudes.right()), *ceilings);
        }
    }
    static double peakAt(double limited, int) { return limited; }

    static void shapeStep(double* slot, const double* dry, const double* gains, const BlockCoefficients& k) {
        shapeSample(DoublePair::load(slot), DoublePair::load(dry), *gains, k).store(slot);
    }

    // The floats of a run's shaped frames, stored; whether the dither leaves
    // every one of them as it is (ditherKeepsNearestFloat).
    static bool storeNearestFloats(const double* shaped, int32_t frames, float* outL, float* outR) {
        int kept = 3;
        for (int32_t j = 0; j < frames; ++j) {
            kept &= ditherKeepsNearestFloat(DoublePair::load(shaped + 2 * j), outL[j], outR[j]);
        }
        return kept == 3;
    }

    // The 32-bit path dithers with the advanced states and rounds once to
    // float; the 64-bit path stores the doubles as computed.
    static void storeStep(const double* shaped, const double* noise, float* outL, float* outR, bool) {
        storeFloats(addFloatDither(DoublePair::load(shaped), DoublePair::load(noise)), *outL, *outR);
    }
    static void storeStep(const double* shaped, const double*, double* outL, double* outR, bool) {
        const DoublePair out = DoublePair::load(shaped);
        *outL = out.left();
        *outR = out.right();
    }
};
using Form = Sse2Form;

#include "stereo_frame_loop.inc"
#undef KORVANE_STEREO_TARGET

template <class Sample>
void runStereo(LoopForm form, StereoState& st, double sampleRate, ControlSet controls, const Sample* const* inputs,
               Sample* const* outputs, int32_t sampleFrames) {
    const FloatingPointGuard fpGuard;  // AVX shares MXCSR with SSE
    const BlockCoefficients& k = cachedBlockCoefficients(st.coefficients, sampleRate, controls);
    if (sampleFrames <= 0) return;
#if KORVANE_LOOP_AVX
    if (form == LoopForm::kAvx) {
        stereoFramesAvx(st, k, inputs, outputs, sampleFrames);
    } else {
        stereoFrames(st, k, inputs, outputs, sampleFrames);
    }
#else
    (void)form;
    stereoFrames(st, k, inputs, outputs, sampleFrames);
#endif
    st.gainChange = gainChangeFactor(st.gain, k);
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
    runStereo(fastestLoopForm(), state, sampleRate, controls, inputs, outputs, sampleFrames);
}

void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls, const double* const* inputs,
                        double* const* outputs, int32_t sampleFrames) {
    runStereo(fastestLoopForm(), state, sampleRate, controls, inputs, outputs, sampleFrames);
}

void processStereoBlockOn(LoopForm form, StereoState& state, double sampleRate, ControlSet controls,
                          const float* const* inputs, float* const* outputs, int32_t sampleFrames) {
    runStereo(form, state, sampleRate, controls, inputs, outputs, sampleFrames);
}

void processStereoBlockOn(LoopForm form, StereoState& state, double sampleRate, ControlSet controls,
                          const double* const* inputs, double* const* outputs, int32_t sampleFrames) {
    runStereo(form, state, sampleRate, controls, inputs, outputs, sampleFrames);
}

}  // namespace korvane
