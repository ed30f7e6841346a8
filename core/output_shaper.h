// The output shaper: an odd saturating polynomial driven by the scaled sample
// and the frame's gain, plus a share of the dry input.
#pragma once

#include <cmath>

#include "block_coefficients.h"

namespace korvane {

inline constexpr double kShaperLimit = 2.305929007734908;

// The polynomial on the clamped drive. Each term divides by its constant (no
// reciprocals) and the terms are added left to right.
inline double shapeClamped(double x) {
    const double x2 = x * x;
    const double x3 = x2 * x;
    const double x5 = x3 * x2;
    const double x7 = x5 * x2;
    const double x9 = x7 * x2;
    const double x11 = x9 * x2;
    return ((((x - x3 / 6.0) + x5 / 69.0) - x7 / 2530.08) + x9 / 224985.6) - x11 / 9979200.0;
}

// Output sample of one channel from its scaled and dry samples and the new
// gain of the frame. A NaN drive clamps to +kShaperLimit; a NaN or infinite
// dry sample reaches the output through the dry term.
inline double shapeSample(double scaled, double dry, double gain, const BlockCoefficients& k) {
    const double wetAmount = 1.0 - k.dryAmount;
    const double shaperIn = k.wetMode ? ((wetAmount * scaled) * gain) * k.threshold
                                      : ((scaled / (k.threshold + 0.1)) * wetAmount) / gain;
    const double clamped = std::fmax(std::fmin(shaperIn, kShaperLimit), -kShaperLimit);
    const double dryTerm = (1.0 - wetAmount * gain) * (dry * k.dryAmount);
    return shapeClamped(clamped) + dryTerm;
}

}  // namespace korvane
