// The gain change of a processing call, the one reading every shell hands
// its host as a meter: what the gain computer did to the level at the call's
// last frame, in dB (0 no change, negative the level taken down, positive
// raised). Worked out once per call from the state the frame loops leave, so
// it costs the frames nothing; both sample types leave the same state, so
// both give the same reading.
#pragma once

#include <cstddef>

#include "block_coefficients.h"
#include "gain_computer.h"

namespace korvane {

// The reading is clamped to this range, which the shells declare to hosts.
inline constexpr float kGainChangeMinDb = -60.0f;
inline constexpr float kGainChangeMaxDb = 60.0f;
// Smaller changes read 0: on silent input the denormal guard's noise moves
// the gain by about 1e-6 dB, which no meter should show.
inline constexpr double kGainChangeDeadBandDb = 1e-3;

// From the gain computer's state after a call with these coefficients:
// - bypassed: 0 (the gain computer did not run);
// - wet mode: the drive carries the gain twice (the scaled input the
//   previous frame's gain, the shaper the new one), so 40 log10(gain), at
//   most 0;
// - inverse mode: the drive is divided by the gain, so -20 log10(gain), at
//   least 0.
// Clamped to kGainChangeMinDb..kGainChangeMaxDb; a gain that is not a
// positive number (a state no processor leaves) reads 0.
float gainChangeDb(const GainState& g, const BlockCoefficients& k);

// The reading as hosts show it beside its unit: one decimal ("-12.3", "0.0";
// never "-0.0"), or "0.0" for what is not a number. size includes the
// terminating zero; at least kGainChangeTextSize holds every reading.
inline constexpr std::size_t kGainChangeTextSize = 8;
void formatGainChangeText(float db, char* text, std::size_t size);

}  // namespace korvane
