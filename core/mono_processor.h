// The mono processor: one channel with its own gain computer and generator,
// at any stride, with the extended-precision dither.
#pragma once

#include <cstdint>

#include "coefficient_cache.h"
#include "controls.h"
#include "gain_computer.h"
#include "loop_form.h"
#include "noise_source.h"

namespace korvane {

// One channel's state, owned by the caller (a kernel, a plug-in instance, a
// channel of an engine) and carried across calls: the channel's GainState
// and its generator, noise; and its coefficients, kept to save the work of
// the next call (they change no output).
struct MonoState {
    GainState gain;
    NoiseState noise;
    CoefficientCache coefficients{};
    // The gain change of the last call that processed frames as a factor of
    // level (gainChangeFactor in gain_change.h); 1 until then.
    double gainChange = 1.0;
};

// A cleared gain computer and a fresh seed from rand(): a channel's start,
// at every reset of its kernel.
MonoState freshMonoState();

// Audio thread. Reads input[k * stride] and writes output[k * stride] for k
// below frameCount and touches nothing else; input may equal output. A frame
// count of 0 does nothing. Controls and sample rate are fixed for the whole
// call. Allocates nothing, locks nothing.
void processMonoBlock(MonoState& state, double sampleRate, ControlSet controls, const float* input, float* output,
                      uint32_t frameCount, uint32_t stride);

// Audio thread. processMonoBlock on the given form of the frame loop, which
// must run here (loopFormRuns); for tests and benchmarks, which run each
// form. Shells call processMonoBlock, which takes fastestLoopForm().
void processMonoBlockOn(LoopForm form, MonoState& state, double sampleRate, ControlSet controls, const float* input,
                        float* output, uint32_t frameCount, uint32_t stride);

}  // namespace korvane
