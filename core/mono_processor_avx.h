// The AVX form of the mono frame loop, on x86-64 ELF builds (elsewhere the
// SSE2 loop alone: mingw does not align the stack for 32-byte spills, and
// 32-bit builds stay on SSE2).
#pragma once

#include <cstdint>

#include "block_coefficients.h"
#include "gain_computer.h"
#include "noise_source.h"

#if defined(__x86_64__) && defined(__ELF__) && defined(__linux__)
#define KORVANE_MONO_AVX 1
#else
#define KORVANE_MONO_AVX 0
#endif

namespace korvane {

#if KORVANE_MONO_AVX
// As the SSE2 loop, bit for bit; only to be called when the processor and
// the operating system support AVX.
void monoFramesAvx(GainState& gainState, NoiseState& noise, const BlockCoefficients& k, const float* input,
                   float* output, uint32_t frameCount, uint32_t stride);
#endif

}  // namespace korvane
