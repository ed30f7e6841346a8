// The mono processor: one channel with its own gain computer and generator,
// at any stride, with the extended-precision dither.
#pragma once

#include <cstdint>

#include "gain_computer.h"
#include "noise_source.h"

namespace korvane {

// Audio thread. Reads input[k * stride] and writes output[k * stride] for k
// below frameCount and touches nothing else; input may equal output. A frame
// count of 0 does nothing. Allocates nothing, locks nothing.
void processMonoBlock(GainState& gainState, NoiseState& noise, double sampleRate, float A, float B, float C, float D,
                      const float* input, float* output, uint32_t frameCount, uint32_t stride);

// The forms of the frame loop processMonoBlock chooses from, bit for bit the
// same: SSE2 everywhere, and AVX on x86-64 Linux builds when the processor
// has it (processMonoBlock takes it then). For tests and benchmarks, which
// run each form; shells call processMonoBlock.
enum class MonoLoop { kSse2, kAvx };

// Whether this build has the form, and whether it also runs on this processor.
bool monoLoopBuilt(MonoLoop loop);
bool monoLoopRuns(MonoLoop loop);

// Audio thread. processMonoBlock on the given form, which must run here.
void processMonoBlockOn(MonoLoop loop, GainState& gainState, NoiseState& noise, double sampleRate, float A, float B,
                        float C, float D, const float* input, float* output, uint32_t frameCount, uint32_t stride);

}  // namespace korvane
