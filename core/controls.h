// The four user controls: their values (ControlSet) and the one table that
// every shell and tool reads for index, name, default and range.
#pragma once

#include <cstddef>

namespace korvane {

// Current control values, normalised 0..1 by convention (not enforced).
// The field order is also the order of the values in the saved VST chunk.
struct ControlSet {
    float A;  // "Thresh"
    float B;  // "Attack"
    float C;  // "Release"
    float D;  // "Inv/Wet"
};

struct ControlInfo {
    int index;
    float ControlSet::*field;
    const char* name;    // host-visible name, at most 8 ASCII characters
    const char* symbol;  // lower-case identifier for description files and options
    float defaultValue;  // stored as this exact float in every build
    float minValue;
    float maxValue;
};

inline constexpr int kNumControls = 4;

inline constexpr ControlInfo kControls[kNumControls] = {
    {0, &ControlSet::A, "Thresh", "thresh", 1.0f, 0.0f, 1.0f},
    {1, &ControlSet::B, "Attack", "attack", 0.382f, 0.0f, 1.0f},
    {2, &ControlSet::C, "Release", "release", 0.618f, 0.0f, 1.0f},
    {3, &ControlSet::D, "Inv/Wet", "inv_wet", 1.0f, 0.0f, 1.0f},
};

inline constexpr ControlSet kDefaultControls = {kControls[0].defaultValue, kControls[1].defaultValue,
                                                kControls[2].defaultValue, kControls[3].defaultValue};

inline constexpr bool isControlIndex(long long index) { return index >= 0 && index < kNumControls; }

inline constexpr float controlValue(const ControlSet& set, int index) { return set.*(kControls[index].field); }

inline constexpr void setControlValue(ControlSet& set, int index, float value) {
    set.*(kControls[index].field) = value;
}

// Clamp applied to each value restored from saved state: below 0 becomes 0,
// above 1 becomes 1, everything else (0, 1, -0.0, NaN) is kept unchanged.
inline constexpr float restoreClamp(float value) {
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

}  // namespace korvane
