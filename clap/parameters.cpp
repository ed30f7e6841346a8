/*
 * Answers CLAP's questions about a parameter from the control table and the gain-change meter: its
 * description, its text, and the value behind a text or a host's number. Index and ID are the same
 * number, with the meter's right after the last control's. Nothing here keeps state between calls.
 */
#include "parameters.h"

#include <cmath>
#include <cstring>

#include "controls.h"
#include "display_text.h"
#include "gain_change.h"

namespace korvane::clapshell {

bool describeParameter(uint32_t index, clap_param_info_t& info) {
    if (index == kGainChangeId) {
        info = {};
        info.id = kGainChangeId;
        info.flags = CLAP_PARAM_IS_READONLY;
        info.cookie = nullptr;
        // At most one byte less than the array is copied; the cleared info supplies the
        // terminating zero even for a name that fills it.
        std::strncpy(info.name, kGainChangeName, sizeof info.name - 1);
        info.min_value = static_cast<double>(kGainChangeMinDb);
        info.max_value = static_cast<double>(kGainChangeMaxDb);
        info.default_value = 0.0;
        return true;
    }
    if (!isControlIndex(index)) return false;
    const ControlInfo& control = kControls[index];
    info = {};
    info.id = index;
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    info.cookie = nullptr;
    std::strncpy(info.name, control.name, sizeof info.name - 1);
    info.min_value = static_cast<double>(control.minValue);
    info.max_value = static_cast<double>(control.maxValue);
    info.default_value = static_cast<double>(control.defaultValue);
    return true;
}

bool parameterText(clap_id id, double value, char* out, uint32_t capacity) {
    if (id == kGainChangeId) {
        char number[kGainChangeTextSize];
        formatGainChangeText(static_cast<float>(value), number, sizeof number);
        // sizeof " dB" is 4, its terminating zero included: "-12.3" needs 5 + 4 = 9 bytes.
        if (!out || std::strlen(number) + sizeof " dB" > capacity) return false;
        std::strcpy(out, number);
        std::strcat(out, " dB");
        return true;
    }
    // Asks for the full display length plus one, however short this value's text may be.
    if (!isControlIndex(id) || !out || capacity < kDisplayLength + 1) return false;
    formatDisplayText(static_cast<float>(value), out, kDisplayLength);
    return true;
}

bool parameterFromText(clap_id id, const char* text, double& value) {
    // Parsed into a local, so the caller's value changes only on success.
    double normalized = 0.0;
    if (!isControlIndex(id) || !text || !parseNormalizedText(text, normalized)) return false;
    value = normalized;
    return true;
}

// The id is not checked here and indexes the table directly, so callers must pass a control's;
// ParameterEvents filters with isControlIndex first. In a 0..1 range, 1.7 becomes 1.
float clampedParameterValue(clap_id id, double value) {
    const ControlInfo& control = kControls[id];
    const double low = static_cast<double>(control.minValue), high = static_cast<double>(control.maxValue);
    // Written so that NaN, which fails every comparison, takes the minimum.
    const double clamped = value >= low ? (value <= high ? value : high) : low;
    return static_cast<float>(clamped);
}

}  // namespace korvane::clapshell
