// Whether an uncompressed WAV (RF64 too) or AIFF input holds the audio its header
// states: libsndfile quietly reads what is there, so a file cut short
// renders shorter, and one whose header claims less (a 32-bit size that
// wrapped past 4 GiB) renders only the part the header admits.
#pragma once

#include <cstdint>
#include <string>

#include "sound_file.h"

namespace korvane {

// One warning line naming name, or empty when the file agrees with its
// header or is of a kind not checked (compressed, a pipe). fd is the open
// input and dataOffset where its samples start.
std::string inputExtentWarning(int fd, const SoundFormat& format, int64_t dataOffset, const std::string& name);

}  // namespace korvane
