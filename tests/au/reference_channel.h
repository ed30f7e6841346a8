// The expected output of a unit's channels, made with the core's mono
// processor directly: kernel i of a unit initialised after srand(seed)
// draws the i-th seed.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls.h"
#include "mono_processor.h"
#include "test_signals.h"

namespace au_test {

struct ReferenceChannel : korvane::MonoState {
    std::vector<float> process(const std::vector<float>& input, const korvane::ControlSet& c,
                               double sampleRate = 44100.0) {
        std::vector<float> output(input.size());
        korvane::processMonoBlock(*this, sampleRate, c, input.data(), output.data(),
                                  static_cast<uint32_t>(input.size()), 1);
        return output;
    }
};

// Fresh channels seeded as a unit's kernels are, from the current rand() state.
inline std::vector<ReferenceChannel> freshChannels(std::size_t count) {
    std::vector<ReferenceChannel> channels(count);
    for (ReferenceChannel& channel : channels) korvane::seedNoise(channel.noise);
    return channels;
}

inline std::vector<ReferenceChannel> seededChannels(unsigned seed, std::size_t count) {
    std::srand(seed);
    return freshChannels(count);
}

inline uint32_t bitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline std::vector<uint32_t> bitsOf(const std::vector<float>& samples) {
    std::vector<uint32_t> bits;
    for (float f : samples) bits.push_back(bitsOf(f));
    return bits;
}

inline bool sameState(const korvane::GainState& a, const korvane::GainState& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

using korvane::testing::channelSines;

// Controls that engage the gain computer (A below 1) in wet mode.
inline constexpr korvane::ControlSet kActiveControls = {0.3f, 0.2f, 0.7f, 0.9f};

}  // namespace au_test
