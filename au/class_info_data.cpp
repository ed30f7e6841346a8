/*
 * Walks the parameter data of a state block by block, keeping none of it, and reports whether the
 * last block finishes exactly where the data does.
 */
#include "class_info_data.h"

#include <AudioToolbox/AudioUnitProperties.h>

#include <cstddef>

namespace {

UInt32 bigEndianWord(const UInt8* at) {
    return static_cast<UInt32>(at[0]) << 24 | static_cast<UInt32>(at[1]) << 16 | static_cast<UInt32>(at[2]) << 8 |
           static_cast<UInt32>(at[3]);
}

}  // namespace

bool classInfoDataIsWhole(CFPropertyListRef state) {
    if (state == nullptr || CFGetTypeID(state) != CFDictionaryGetTypeID()) return true;
    const CFTypeRef data = CFDictionaryGetValue(static_cast<CFDictionaryRef>(state), CFSTR(kAUPresetDataKey));
    if (data == nullptr || CFGetTypeID(data) != CFDataGetTypeID()) return true;
    const auto bytes = static_cast<CFDataRef>(data);
    const UInt8* at = CFDataGetBytePtr(bytes);
    std::size_t left = static_cast<std::size_t>(CFDataGetLength(bytes));
    constexpr std::size_t kHeaderBytes = 3 * sizeof(UInt32);
    constexpr std::size_t kPairBytes = 2 * sizeof(UInt32);
    while (left > 0) {
        if (left < kHeaderBytes) return false;
        const std::size_t count = bigEndianWord(at + 2 * sizeof(UInt32));
        at += kHeaderBytes;
        left -= kHeaderBytes;
        // Dividing the space left, rather than multiplying count, cannot overflow. In 32 bytes of
        // data, 20 are left after the header and 20 / 8 allows 2 pairs, so a count of 3 fails.
        if (count > left / kPairBytes) return false;
        at += count * kPairBytes;
        left -= count * kPairBytes;
    }
    return true;
}
