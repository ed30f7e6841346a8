// The stereo processor: two channels sharing one gain computer, one generator
// per channel. The 32-bit path dithers before rounding to float; the 64-bit
// path stores the doubles as computed. Both leave identical state.
#pragma once

#include <cstdint>

#include "coefficient_cache.h"
#include "controls.h"
#include "gain_computer.h"
#include "loop_form.h"
#include "noise_source.h"

namespace korvane {

// State owned by the caller (the plug-in instance) and carried across calls.
// The coefficients it keeps change no output: only what the calls cost.
struct StereoState {
    GainState gain;
    NoiseState noiseL;
    NoiseState noiseR;
    CoefficientCache coefficients{};
    // The gain change of the last call that processed frames as a factor of
    // level (gainChangeFactor in gain_change.h); 1 until then.
    double gainChange = 1.0;
};

// A cleared gain computer and fresh seeds from rand(), the left generator's
// drawn first: the state of a new instance, which nothing resets afterwards.
StereoState freshStereoState();

// Audio thread. inputs[0..1] and outputs[0..1] are left and right; outputs
// may be the inputs. sampleFrames <= 0 does nothing. Controls and sample rate
// are fixed for the whole call. Allocates nothing, locks nothing.
void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls, const float* const* inputs,
                        float* const* outputs, int32_t sampleFrames);
void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls, const double* const* inputs,
                        double* const* outputs, int32_t sampleFrames);

// Audio thread. processStereoBlock on the given form, which must run here
// (loopFormRuns); for tests and benchmarks, which run each form.
void processStereoBlockOn(LoopForm form, StereoState& state, double sampleRate, ControlSet controls,
                          const float* const* inputs, float* const* outputs, int32_t sampleFrames);
void processStereoBlockOn(LoopForm form, StereoState& state, double sampleRate, ControlSet controls,
                          const double* const* inputs, double* const* outputs, int32_t sampleFrames);

}  // namespace korvane
