// The output shaper: an odd saturating polynomial driven by the scaled sample
// and the frame's gain, plus a share of the dry input.
#pragma once

#include "block_coefficients.h"
#include "double_pair.h"
#include "exact_math.h"

namespace korvane {

inline constexpr double kShaperLimit = 2.305929007734908;

// The polynomial on the clamped drive. Each term divides by its constant (no
// reciprocals) and the terms are added left to right.
// Sample is double (one channel) or DoublePair (both channels of a frame).
template <class Sample>
inline Sample shapeClamped(Sample x) {
    const Sample x2 = x * x;
    const Sample x3 = x2 * x;
    const Sample x5 = x3 * x2;
    const Sample x7 = x5 * x2;
    const Sample x9 = x7 * x2;
    const Sample x11 = x9 * x2;
    return ((((x - x3 / 6.0) + x5 / 69.0) - x7 / 2530.08) + x9 / 224985.6) - x11 / 9979200.0;
}

// Output sample of one channel from its scaled and dry samples and the new
// gain of the frame. A NaN drive clamps to +kShaperLimit; a NaN or infinite
// dry sample reaches the output through the dry term.
// Sample and Gain are double, or DoublePair for two channels of one frame
// (one gain) or two frames of one channel (a gain each).
template <class Sample, class Gain>
inline Sample shapeSampleOf(Sample scaled, Sample dry, Gain gain, const BlockCoefficients& k) {
    const double wetAmount = 1.0 - k.dryAmount;
    const Sample shaperIn =
        k.wetMode ? ((wetAmount * scaled) * gain) * k.threshold : ((scaled / (k.threshold + 0.1)) * wetAmount) / gain;
    // fmax(fmin(shaperIn, limit), -limit), the upper limit first.
    const Sample clamped = clampC(shaperIn, -kShaperLimit, kShaperLimit);
    const Sample dryTerm = (1.0 - wetAmount * gain) * (dry * k.dryAmount);
    return shapeClamped(clamped) + dryTerm;
}
inline double shapeSample(double scaled, double dry, double gain, const BlockCoefficients& k) {
    return shapeSampleOf(scaled, dry, gain, k);
}
inline DoublePair shapeSample(DoublePair scaled, DoublePair dry, double gain, const BlockCoefficients& k) {
    return shapeSampleOf(scaled, dry, gain, k);
}
inline DoublePair shapeSample(DoublePair scaled, DoublePair dry, DoublePair gain, const BlockCoefficients& k) {
    return shapeSampleOf(scaled, dry, gain, k);
}

}  // namespace korvane
