// The mono processor: one channel with its own gain computer and generator,
// at any stride, with the extended-precision dither.
#pragma once

#include <cstdint>

#include "gain_computer.h"
#include "loop_form.h"
#include "noise_source.h"

namespace korvane {

// Audio thread. Reads input[k * stride] and writes output[k * stride] for k
// below frameCount and touches nothing else; input may equal output. A frame
// count of 0 does nothing. Allocates nothing, locks nothing.
void processMonoBlock(GainState& gainState, NoiseState& noise, double sampleRate, float A, float B, float C, float D,
                      const float* input, float* output, uint32_t frameCount, uint32_t stride);

// Audio thread. processMonoBlock on the given form, which must run here
// (loopFormRuns); for tests and benchmarks, which run each form.
void processMonoBlockOn(LoopForm form, GainState& gainState, NoiseState& noise, double sampleRate, float A, float B,
                        float C, float D, const float* input, float* output, uint32_t frameCount, uint32_t stride);

}  // namespace korvane
