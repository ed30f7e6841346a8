// Audio files of test signals (testSignal, test_signals.h): samples written
// and read back through libsndfile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_signals.h"

namespace korvane::testing {

struct Sound {
    int sampleRate = 48000;
    int channels = 2;
    int format = 0;               // libsndfile major type | subtype
    std::vector<double> samples;  // interleaved
    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

void writeSound(const std::string& path, const Sound& sound);
// Reads back as doubles (exact for float and double files).
Sound readSound(const std::string& path);

}  // namespace korvane::testing
