// The gain computer: a peak envelope with instant rise (up to a ceiling tied
// to the previous gain) and linear fall, averaged over fixed windows; a curve
// through the last three window sums gives the gain of each frame.
#pragma once

#include <cmath>

#include "block_coefficients.h"
#include "double_pair.h"
#include "exact_math.h"

namespace korvane {

// Persistent state, all zero at construction (gain included: the first frame
// sees a previous gain of 0 and always yields a new gain of exactly 1).
// Invariants with peak >= 0: envelope, windowSum and the three points stay
// >= 0; windowPos stays in [0, windowLimit]; after the first frame gain lies
// in [1 - 0.9999, 1]; all seven stay finite for any input sample.
struct GainState {
    double pointNew;   // sum of the most recently completed window
    double pointMid;   // sum of the window before that
    double pointOld;   // sum of the window before pointMid
    double windowSum;  // running sum of envelope * windowStep
    double windowPos;  // running sum of windowStep since the last close
    double envelope;   // peak follower
    double gain;       // gain of the last processed frame
};

// Scales a guarded dry sample by the mode: in wet mode by the previous gain
// over the threshold (quotient first), otherwise divided by the threshold.
// Sample is double (one channel) or DoublePair (both channels of a frame).
template <class Sample>
inline Sample scaleInputOf(Sample x, const BlockCoefficients& k, double gain) {
    return k.wetMode ? x * (gain / k.threshold) : x / k.threshold;
}
inline double scaleInput(double x, const BlockCoefficients& k, double gain) {
    return scaleInputOf(x, k, gain);
}
inline DoublePair scaleInput(DoublePair x, const BlockCoefficients& k, double gain) {
    return scaleInputOf(x, k, gain);
}

// True when no ceiling in a call with these coefficients can be NaN: the
// threshold root is finite and the state meets the invariants above (which
// every frame then keeps). A NaN ceiling needs a NaN control A or a state no
// processor leaves.
inline bool ceilingStaysANumber(const GainState& g, const BlockCoefficients& k) {
    const auto finiteAtLeastZero = [](double v) { return v >= 0.0 && v <= 1.7976931348623157e308; };
    return std::isfinite(k.thresholdRoot) && finiteAtLeastZero(g.pointNew) && finiteAtLeastZero(g.pointMid) &&
           finiteAtLeastZero(g.pointOld) && finiteAtLeastZero(g.windowSum) && finiteAtLeastZero(g.envelope) &&
           finiteAtLeastZero(g.gain) && g.windowPos >= 0.0 && g.windowPos <= 1.0;
}

// One frame of the gain computer. fminC/fmaxC, like fmin/fmax, return the
// other operand for a NaN, which keeps NaN peaks out of the state. Returns
// and stores the new gain. kCeilingIsANumber (see ceilingStaysANumber) lets
// the envelope use the one-instruction forms, exact when the second operand
// cannot be NaN.
template <bool kCeilingIsANumber = false>
inline double updateGain(GainState& g, double peak, const BlockCoefficients& k) {
    const double ceiling = (k.thresholdRoot * g.gain) * 0.6180339887498949;
    if constexpr (kCeilingIsANumber) {
        g.envelope = fmaxNotNaN(g.envelope - k.releaseSpeed, fminNotNaN(peak, ceiling));
    } else {
        g.envelope = fmaxC(g.envelope - k.releaseSpeed, fminC(peak, ceiling));
    }
    g.windowSum = g.envelope * k.windowStep + g.windowSum;
    g.windowPos = k.windowStep + g.windowPos;
    if (g.windowPos > k.windowLimit) {
        g.pointOld = g.pointMid;
        g.pointMid = g.pointNew;
        g.pointNew = g.windowSum;
        g.windowPos = 0.0;
        g.windowSum = 0.0;
    }
    const double t = g.windowPos;
    const double u = 1.0 - t;
    // pointMid enters twice (on its own and in the middle term); the terms
    // are added left to right.
    const double curve = (u * g.pointOld) * u + g.pointMid + ((g.pointMid + g.pointMid) * u) * t +
                         (t * g.pointNew) * t;
    g.gain = 1.0 - fminNotNaN(curve, 0.9999);
    return g.gain;
}

}  // namespace korvane
