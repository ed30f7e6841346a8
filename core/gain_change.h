// The gain change of a processing call, the one reading every shell hands
// its host as a meter: what the gain computer did to the level at the call's
// last frame, in dB (0 no change, negative the level taken down, positive
// raised). The processors keep it as a factor of level, from the state the
// frame loops leave (gainChangeFactor, a product or a quotient once per
// call: nothing per frame); the shells that show it turn it into dB
// (gainChangeDb), so the formats without a meter pay nothing more. Both
// sample types leave the same state, so both give the same reading.
#pragma once

#include <cstddef>

#include "block_coefficients.h"
#include "gain_computer.h"

namespace korvane {

// The name hosts show for the reading.
inline constexpr char kGainChangeName[] = "Gain Change";
// The reading is clamped to this range, which the shells declare to hosts.
inline constexpr float kGainChangeMinDb = -60.0f;
inline constexpr float kGainChangeMaxDb = 60.0f;
// Smaller changes read 0: on silent input the denormal guard's noise moves
// the gain by about 1e-6 dB, which no meter should show.
inline constexpr double kGainChangeDeadBandDb = 1e-3;

// The factor of level from the gain computer's state after a call with
// these coefficients:
// - bypassed: 1 (the gain computer did not run);
// - wet mode: the drive carries the gain twice (the scaled input the
//   previous frame's gain, the shaper the new one), so gain squared, at most
//   1;
// - inverse mode: the drive is divided by the gain, so 1 / gain, at least 1.
// A gain that is not a number in (0, 1] (a state no processor leaves) gives 1.
inline double gainChangeFactor(const GainState& g, const BlockCoefficients& k) {
    if (k.bypassed || !(g.gain > 0.0 && g.gain <= 1.0)) return 1.0;
    return k.wetMode ? g.gain * g.gain : 1.0 / g.gain;
}

// The factor in dB, 20 log10(factor): 40 log10(gain) in wet mode,
// -20 log10(gain) in inverse mode. Changes within kGainChangeDeadBandDb read
// 0; clamped to kGainChangeMinDb..kGainChangeMaxDb; what is not a positive
// number reads 0.
float gainChangeDb(double factor);

// The reading as hosts show it beside its unit: one decimal ("-12.3", "0.0";
// never "-0.0"), or "0.0" for what is not a number. size includes the
// terminating zero; at least kGainChangeTextSize holds every reading.
inline constexpr std::size_t kGainChangeTextSize = 8;
void formatGainChangeText(float db, char* text, std::size_t size);

}  // namespace korvane
