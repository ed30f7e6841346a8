// Reading a saved-state file (--chunk): bounded, and only from a regular
// file, so that a folder, a pipe or a device never blocks or fills memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// Reads the file whole. False and a one-line reason naming the file when it
// is missing or unreadable, is not a regular file, or holds more than
// maxBytes.
bool readChunkFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data, std::string& error);

}  // namespace korvane
