// What korvane-render must produce, computed here with the signal core
// directly: the same seeds drawn in the same order, the same blocks.
#pragma once

#include <vector>

#include "controls.h"

namespace korvane::testing {

// The VST instance: srand(seed), then noiseL and noiseR seeded at
// construction; sampleRate reaches the plug-in as a 32-bit float.
std::vector<float> referenceStereo(const std::vector<float>& interleaved, float sampleRate, ControlSet controls,
                                   unsigned seed, int blockSize);
std::vector<double> referenceStereo(const std::vector<double>& interleaved, float sampleRate, ControlSet controls,
                                    unsigned seed, int blockSize);

// One mono processor state per channel, cleared and seeded in channel order.
std::vector<float> referenceMono(const std::vector<float>& interleaved, int channels, double sampleRate,
                                 ControlSet controls, unsigned seed, int blockSize);

}  // namespace korvane::testing
