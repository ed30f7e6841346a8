// Which copy of a frame loop a processing call runs. The mode and the bypass
// are fixed for the whole call, and so is whether a detector ceiling can be
// NaN (ceilingStaysANumber), so each frame loop is a template over LoopMode,
// compiled once per combination with the per-frame tests folded away. Both
// processors choose the copy here.
#pragma once

#include "block_coefficients.h"
#include "gain_computer.h"

namespace korvane {

template <bool kWet, bool kBypass, bool kCeilingNumber>
struct LoopMode {
    static constexpr bool kWetMode = kWet;
    static constexpr bool kBypassed = kBypass;
    // The envelope may use the one-instruction min/max (followPeak).
    static constexpr bool kCeilingIsANumber = kCeilingNumber;
};

// Calls run(LoopMode<...>{}) with the mode that these coefficients and this
// state at the start of a call give: bypassed (gain computer untouched), or
// wet or inverse mode, each with or without a possible NaN ceiling.
template <class Run>
inline void runInLoopMode(const BlockCoefficients& k, const GainState& g, Run&& run) {
    if (k.bypassed) {
        run(LoopMode<true, true, false>{});
    } else if (ceilingStaysANumber(g, k)) {
        k.wetMode ? run(LoopMode<true, false, true>{}) : run(LoopMode<false, false, true>{});
    } else {
        k.wetMode ? run(LoopMode<true, false, false>{}) : run(LoopMode<false, false, false>{});
    }
}

}  // namespace korvane
