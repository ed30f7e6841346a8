// The four user controls: the one table that every shell and tool reads for
// index, name, default and range, and the values it describes (ControlSet).
#pragma once

namespace korvane {

// The control table, one row per control: index, ControlSet field, name the
// host shows (at most 8 ASCII characters), lower-case symbol for description
// files and options, default (stored as this exact float in every build),
// minimum, maximum. Every list of the controls is expanded from these rows:
// the ControlSet's fields, kControls, and the Audio Unit's constant name
// strings, which the platform wants made from literals. Adding a control is
// one row here; the saved state (control_state.h) follows the row order.
#define KORVANE_CONTROL_TABLE(ROW)                      \
    ROW(0, A, "Thresh", "thresh", 1.0f, 0.0f, 1.0f)     \
    ROW(1, B, "Attack", "attack", 0.382f, 0.0f, 1.0f)   \
    ROW(2, C, "Release", "release", 0.618f, 0.0f, 1.0f) \
    ROW(3, D, "Inv/Wet", "inv_wet", 1.0f, 0.0f, 1.0f)

// Current control values, normalised 0..1 by convention (not enforced): A
// "Thresh", B "Attack", C "Release", D "Inv/Wet", in table order, which is
// also the order of the saved state and of the core's arguments.
struct ControlSet {
#define KORVANE_CONTROL_FIELD(index, field, ...) float field;
    KORVANE_CONTROL_TABLE(KORVANE_CONTROL_FIELD)
#undef KORVANE_CONTROL_FIELD
};

struct ControlInfo {
    int index;
    float ControlSet::*field;
    const char* name;
    const char* symbol;
    float defaultValue;
    float minValue;
    float maxValue;
};

inline constexpr ControlInfo kControls[] = {
#define KORVANE_CONTROL_INFO(index, field, name, symbol, defaultValue, minValue, maxValue) \
    {index, &ControlSet::field, name, symbol, defaultValue, minValue, maxValue},
    KORVANE_CONTROL_TABLE(KORVANE_CONTROL_INFO)
#undef KORVANE_CONTROL_INFO
};

inline constexpr int kNumControls = static_cast<int>(sizeof kControls / sizeof kControls[0]);
static_assert(sizeof(ControlSet) == kNumControls * sizeof(float), "one field per row of the table");

inline constexpr bool isControlIndex(long long index) { return index >= 0 && index < kNumControls; }

inline constexpr float controlValue(const ControlSet& set, int index) { return set.*(kControls[index].field); }

inline constexpr void setControlValue(ControlSet& set, int index, float value) {
    set.*(kControls[index].field) = value;
}

inline constexpr ControlSet defaultControls() {
    ControlSet set{};
    for (int i = 0; i < kNumControls; ++i) setControlValue(set, i, kControls[i].defaultValue);
    return set;
}

inline constexpr ControlSet kDefaultControls = defaultControls();

// The rows' indexes count from 0 in table order.
inline constexpr bool indexesFollowTheRows() {
    for (int i = 0; i < kNumControls; ++i)
        if (kControls[i].index != i) return false;
    return true;
}
static_assert(indexesFollowTheRows(), "a row's index is its place in the table");

// Clamp applied to each value restored from saved state: below 0 becomes 0,
// above 1 becomes 1, everything else (0, 1, -0.0, NaN) is kept unchanged.
inline constexpr float restoreClamp(float value) {
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

}  // namespace korvane
