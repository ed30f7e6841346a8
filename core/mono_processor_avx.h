// The AVX form of the mono frame loop, on x86-64 Linux builds. Elsewhere the
// SSE2 form alone: 32-bit builds have too few registers for it to gain, and
// mingw's gcc cannot align its stack for spilled 256-bit values.
#pragma once

#include <cstdint>

#include "block_coefficients.h"
#include "mono_processor.h"

#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
#define KORVANE_MONO_AVX 1
#else
#define KORVANE_MONO_AVX 0
#endif

namespace korvane {

#if KORVANE_MONO_AVX
// As the SSE2 loop, bit for bit; only to be called when the processor and
// the operating system support AVX.
void monoFramesAvx(MonoState& state, const BlockCoefficients& k, const float* input, float* output, uint32_t frameCount,
                   uint32_t stride);
#endif

}  // namespace korvane
