/*
 * Converts controls to and from saved bytes, building and splitting each 32-bit pattern with
 * shifts so that the host's byte order does not matter.
 */
#include "control_chunk.h"

#include <cstring>

namespace korvane {

ControlSet controlsFromChunk(const std::vector<uint8_t>& data) {
    ControlSet set = kDefaultControls;
    for (int i = 0; i < kNumControls; ++i) {
        const uint8_t* p = data.data() + 4 * i;
        const uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        float value;
        // Copies the bit pattern unchanged; a cast would convert the integer's value instead.
        std::memcpy(&value, &bits, sizeof value);
        setControlValue(set, i, restoreClamp(value));
    }
    return set;
}

std::vector<uint8_t> chunkFromControls(const ControlSet& controls) {
    std::vector<uint8_t> data(kChunkSize);
    for (int i = 0; i < kNumControls; ++i) {
        const float value = controlValue(controls, i);
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // Lowest byte first: 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
        for (int b = 0; b < 4; ++b) data[4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    return data;
}

}  // namespace korvane
