// A plain form of the stereo and mono processing, written straight from the
// arithmetic with the C library's fmin, fmax, frexp and ldexp and with no
// attempt at speed. The differential tests hold the fast loops to it bit for
// bit, and the benchmark measures the speed-up against it.
#pragma once

#include <cstdint>

#include "controls.h"
#include "mono_processor.h"
#include "stereo_processor.h"

namespace korvane::reference {

void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls, const float* const* inputs,
                        float* const* outputs, int32_t sampleFrames);
void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls, const double* const* inputs,
                        double* const* outputs, int32_t sampleFrames);
void processMonoBlock(MonoState& state, double sampleRate, ControlSet controls, const float* input, float* output,
                      uint32_t frameCount, uint32_t stride);

}  // namespace korvane::reference
