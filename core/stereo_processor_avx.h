// The AVX form of the stereo frame loop (see loop_form.h for the builds that
// have it).
#pragma once

#include <cstdint>

#include "block_coefficients.h"
#include "loop_form.h"
#include "stereo_processor.h"

namespace korvane {

#if KORVANE_LOOP_AVX
// As the SSE2 loop, bit for bit; only to be called when the processor and
// the operating system support AVX (loopFormRuns).
void stereoFramesAvx(StereoState& st, const BlockCoefficients& k, const float* const* inputs, float* const* outputs,
                     int32_t sampleFrames);
void stereoFramesAvx(StereoState& st, const BlockCoefficients& k, const double* const* inputs, double* const* outputs,
                     int32_t sampleFrames);
#endif

}  // namespace korvane
