// States and bit comparisons shared by the processor tests, and their
// signals (test_signals.h).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "exact_math.h"
#include "gain_computer.h"
#include "noise_source.h"
#include "stereo_processor.h"
#include "test_signals.h"

namespace korvane::testing {

// floatBits and doubleBits come from exact_math.h.
inline uint64_t bitsOf(double d) { return doubleBits(d); }
inline uint32_t bitsOf(float f) { return floatBits(f); }

// Bit-for-bit equality of two buffers; returns the first differing index or -1.
template <class Sample>
long firstDifference(const std::vector<Sample>& a, const std::vector<Sample>& b) {
    if (a.size() != b.size()) return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (bitsOf(a[i]) != bitsOf(b[i])) return static_cast<long>(i);
    return -1;
}

inline bool sameBits(const GainState& a, const GainState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool sameState(const StereoState& a, const StereoState& b) {
    return sameBits(a.gain, b.gain) && a.noiseL == b.noiseL && a.noiseR == b.noiseR;
}

inline bool allFinite(const GainState& g) {
    for (double v : {g.pointNew, g.pointMid, g.pointOld, g.windowSum, g.windowPos, g.envelope, g.gain})
        if (!std::isfinite(v)) return false;
    return true;
}

inline std::vector<double> widened(const std::vector<float>& v) { return {v.begin(), v.end()}; }

// A state some frames into processing: non-trivial gain state and seeds.
inline StereoState warmState() {
    StereoState st{{0.02, 0.03, 0.01, 0.004, 0.3, 0.05, 0.97}, 4294934529u, 4294967295u};
    return st;
}

// Processed controls at 44100 Hz, both modes.
inline constexpr ControlSet kWet = {0.3f, 0.0f, 0.618f, 0.9f};
inline constexpr ControlSet kInverse = {0.3f, 0.0f, 0.618f, 0.2f};

}  // namespace korvane::testing
