// The saved state: the control values as 32-bit IEEE 754 floats in
// little-endian byte order, one after another in table order (A, B, C, D at
// offsets 0, 4, 8 and 12), with no header, version, size or checksum. The
// VST chunk and korvane-render's state files hold exactly these bytes; a
// restore passes each value through restoreClamp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "controls.h"

namespace korvane {

inline constexpr std::size_t kControlStateBytes = 4 * kNumControls;

using ControlStateBytes = std::array<uint8_t, kControlStateBytes>;

ControlStateBytes encodeControlState(const ControlSet& controls);

// The first kControlStateBytes of data, each value clamped; bytes beyond them
// are not read. False, with controls left as they are, when size is smaller:
// a cut state is ignored whole rather than restored in part.
bool decodeControlState(const void* data, std::size_t size, ControlSet& controls);

}  // namespace korvane
