// The built-in example: a short stereo signal of drum-like bursts over a
// slow sine sweep, generated rather than shipped.
#pragma once

#include <vector>

namespace korvane {

struct StereoSignal {
    double sampleRate;
    std::vector<float> left;
    std::vector<float> right;
};

StereoSignal makeExampleSignal(double sampleRate = 48000.0, double seconds = 6.0);

// Left and right samples in turn, as sound files hold them.
std::vector<float> interleave(const StereoSignal& signal);

}  // namespace korvane
