/*
 * Turns a control set into its saved bytes and back. Both directions walk the control table by
 * index and order the bytes with shifts, so the result does not depend on the machine's
 * endianness.
 */
#include "control_state.h"

#include <cstring>

namespace korvane {

static_assert(sizeof(float) == 4, "the saved state holds 4-byte floats");

ControlStateBytes encodeControlState(const ControlSet& controls) {
    ControlStateBytes bytes{};
    for (int i = 0; i < kNumControls; ++i) {
        const float value = controlValue(controls, i);
        uint32_t bits;
        // memcpy takes the float's bits without breaking the aliasing rules.
        std::memcpy(&bits, &value, sizeof bits);
        // Lowest byte first: 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
        for (int b = 0; b < 4; ++b) bytes[static_cast<std::size_t>(4 * i + b)] = static_cast<uint8_t>(bits >> (8 * b));
    }
    return bytes;
}

bool decodeControlState(const void* data, std::size_t size, ControlSet& controls) {
    if (data == nullptr || size < kControlStateBytes) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    ControlSet restored{};
    for (int i = 0; i < kNumControls; ++i) {
        const uint8_t* p = bytes + 4 * i;
        const uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        setControlValue(restored, i, restoreClamp(value));
    }
    controls = restored;
    return true;
}

}  // namespace korvane
