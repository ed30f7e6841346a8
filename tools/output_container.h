// How an output is written so that its header's sizes cannot wrap: most
// containers (WAV, AIFF and the like) count their bytes in 32 bits and
// cannot describe more than 4 GiB.
#pragma once

#include <cstdint>
#include <string>

#include "sound_file.h"

namespace korvane {

// The bytes a container with 32-bit sizes may hold, its header included.
inline constexpr uint64_t kClassicFileLimit = 0xFFFFFFFFu;

struct ContainerPlan {
    SoundFormat format;              // what the file is opened as
    bool rf64AutoDowngrade = false;  // RF64 that stays a plain WAV file while it is small
    uint64_t byteLimit = 0;          // the file may not pass this size (0: no limit)

    // The format as it is, with the limit its container has.
    static ContainerPlan keep(const SoundFormat& format);
};

// frames: the input's frame count, or a negative number when it is not
// known before reading (a pipe). A WAV output that may pass the limit is
// written as RF64 that falls back to plain WAV while small; one that will
// pass it in a container without a larger form is refused (false, and a
// one-line reason naming output). Otherwise the format is kept, with the
// limit guarded while writing. limit is for tests; it stands for the 4 GiB.
bool planContainer(const SoundFormat& format, int64_t frames, const std::string& output, ContainerPlan& plan,
                   std::string& error, uint64_t limit = kClassicFileLimit);

// Bytes per sample of encodings of fixed size; 0 for the compressed ones.
int bytesPerSample(int format);

// "812 bytes", or "8.32 GiB" from 1 GiB up.
std::string byteCountText(uint64_t bytes);

}  // namespace korvane
