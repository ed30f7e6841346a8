// The saved state: the four controls as little-endian 32-bit floats, in
// table order, 16 bytes. Used for the mono engine, which has no plug-in to
// hand the bytes to.
#pragma once

#include <cstdint>
#include <vector>

#include "controls.h"

namespace korvane {

inline constexpr size_t kChunkSize = 4 * kNumControls;

// Each value passes through the restore clamp. data must hold kChunkSize bytes.
ControlSet controlsFromChunk(const std::vector<uint8_t>& data);
std::vector<uint8_t> chunkFromControls(const ControlSet& controls);

}  // namespace korvane
