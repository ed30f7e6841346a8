// The four controls as CLAP parameters: IDs 0 to 3 in table order (stable:
// hosts store them), automatable, not modulatable, range and default from
// the control table, and the VST 2.4 plug-in's display text. After them the
// gain-change meter, ID 4: read-only, in dB (gain_change.h), its value sent
// by process().
#pragma once

#include <clap/ext/params.h>

#include <cstdint>

#include "controls.h"

namespace korvane::clapshell {

// The meter's ID, and the count of parameters with it.
inline constexpr clap_id kGainChangeId = kNumControls;
inline constexpr uint32_t kNumParameters = kNumControls + 1;

// Main thread. The parameter at index; false past the last.
bool describeParameter(uint32_t index, clap_param_info_t& info);

// Main thread. Exactly the text the VST 2.4 plug-in shows for value (its
// float), when it and its terminating zero fit in capacity; for the meter,
// its dB with one decimal and the unit ("-12.3 dB").
bool parameterText(clap_id id, double value, char* out, uint32_t capacity);

// Main thread. The value a typed text stands for (parseNormalizedText: read
// as the display text is written, finite, clamped into 0..1, the control
// table's range), as the float that shows that text again; false for an
// unknown parameter, the read-only meter or a text that is no number.
bool parameterFromText(clap_id id, const char* text, double& value);

// Any thread. The float a host's value for the parameter is stored as:
// clamped into the range, so that no value a host hands over, NaN or
// infinity included, lies outside it (NaN becomes the minimum).
float clampedParameterValue(clap_id id, double value);

}  // namespace korvane::clapshell
