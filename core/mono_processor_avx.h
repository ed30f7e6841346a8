// The AVX form of the mono frame loop (see loop_form.h for the builds that
// have it).
#pragma once

#include <cstdint>

#include "block_coefficients.h"
#include "loop_form.h"
#include "mono_processor.h"

namespace korvane {

#if KORVANE_LOOP_AVX
// As the SSE2 loop, bit for bit; only to be called when the processor and
// the operating system support AVX (loopFormRuns).
void monoFramesAvx(MonoState& state, const BlockCoefficients& k, const float* input, float* output, uint32_t frameCount,
                   uint32_t stride);
#endif

}  // namespace korvane
