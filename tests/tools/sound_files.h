// Test signals and audio files: generated samples written and read back
// through libsndfile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::testing {

struct Sound {
    int sampleRate = 48000;
    int channels = 2;
    int format = 0;               // libsndfile major type | subtype
    std::vector<double> samples;  // interleaved
    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Bursts of noise over a quiet tone, different on every channel, with
// stretches of digital silence (which the denormal guard replaces).
std::vector<double> testSignal(int channels, int64_t frames, int sampleRate, uint32_t seed);

void writeSound(const std::string& path, const Sound& sound);
// Reads back as doubles (exact for float and double files).
Sound readSound(const std::string& path);

}  // namespace korvane::testing
