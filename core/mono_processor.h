// The mono processor: one channel with its own gain computer and generator,
// at any stride, with the extended-precision dither.
#pragma once

#include <cstdint>

#include "controls.h"
#include "gain_computer.h"
#include "noise_source.h"

namespace korvane {

// One channel's state, owned by the caller (a kernel, a plug-in instance, a
// channel of an engine) and carried across calls: the channel's GainState
// and its generator, noise.
struct MonoState {
    GainState gain;
    NoiseState noise;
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

// The forms of the frame loop processMonoBlock chooses from, bit for bit the
// same: SSE2 everywhere, and AVX on x86-64 Linux builds when the processor
// has it (processMonoBlock takes it then). For tests and benchmarks, which
// run each form; shells call processMonoBlock.
enum class MonoLoop { kSse2, kAvx };

// Whether this build has the form, and whether it also runs on this processor.
bool monoLoopBuilt(MonoLoop loop);
bool monoLoopRuns(MonoLoop loop);

// Audio thread. processMonoBlock on the given form, which must run here.
void processMonoBlockOn(MonoLoop loop, MonoState& state, double sampleRate, ControlSet controls, const float* input,
                        float* output, uint32_t frameCount, uint32_t stride);

}  // namespace korvane
