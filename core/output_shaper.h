// The output shaper: an odd saturating polynomial driven by the scaled sample
// and the frame's gain, plus a share of the dry input.
#pragma once

#include "block_coefficients.h"
#include "double_pair.h"
#include "exact_math.h"

namespace korvane {

// The drive is clamped to -kShaperLimit .. kShaperLimit.
inline constexpr double kShaperLimit = 2.305929007734908;
// In inverse mode the scaled sample is divided by the threshold plus this.
inline constexpr double kInverseThresholdOffset = 0.1;
// The polynomial's divisors, of the terms in x^3, x^5, x^7, x^9 and x^11.
inline constexpr double kShaperDivisor3 = 6.0;
inline constexpr double kShaperDivisor5 = 69.0;
inline constexpr double kShaperDivisor7 = 2530.08;
inline constexpr double kShaperDivisor9 = 224985.6;
inline constexpr double kShaperDivisor11 = 9979200.0;

// The polynomial on the clamped drive: the odd powers each by one product,
// each term divided by its divisor (no reciprocals), the terms added left to
// right. Sample is double (one channel) or DoublePair (both channels of a
// frame). The AVX mono loop (mono_processor_avx.cpp, shapeFrames) evaluates
// the same steps four frames at a time; a change here goes there too.
template <class Sample>
inline Sample shapeClamped(Sample x) {
    const Sample x2 = x * x;
    const Sample x3 = x2 * x;
    const Sample x5 = x3 * x2;
    const Sample x7 = x5 * x2;
    const Sample x9 = x7 * x2;
    const Sample x11 = x9 * x2;
    return ((((x - x3 / kShaperDivisor3) + x5 / kShaperDivisor5) - x7 / kShaperDivisor7) + x9 / kShaperDivisor9) -
           x11 / kShaperDivisor11;
}

// shapeSample on every lane of Sample: the output of a channel from its
// scaled and dry samples and the new gain of the frame. A NaN drive clamps
// to +kShaperLimit; a NaN or infinite dry sample reaches the output through
// the dry term. Sample and Gain are double, or DoublePair for two channels of
// one frame (one gain) or two frames of one channel (a gain each). The AVX
// mono loop's shapeFrames repeats these steps too.
template <class Sample, class Gain>
inline Sample shapeLanes(Sample scaled, Sample dry, Gain gain, const BlockCoefficients& k) {
    const double wetAmount = 1.0 - k.dryAmount;
    const Sample shaperIn = k.wetMode ? ((wetAmount * scaled) * gain) * k.threshold
                                      : ((scaled / (k.threshold + kInverseThresholdOffset)) * wetAmount) / gain;
    // fmax(fmin(shaperIn, limit), -limit), the upper limit first.
    const Sample clamped = clampC(shaperIn, -kShaperLimit, kShaperLimit);
    const Sample dryTerm = (1.0 - wetAmount * gain) * (dry * k.dryAmount);
    return shapeClamped(clamped) + dryTerm;
}
inline double shapeSample(double scaled, double dry, double gain, const BlockCoefficients& k) {
    return shapeLanes(scaled, dry, gain, k);
}
inline DoublePair shapeSample(DoublePair scaled, DoublePair dry, double gain, const BlockCoefficients& k) {
    return shapeLanes(scaled, dry, gain, k);
}
inline DoublePair shapeSample(DoublePair scaled, DoublePair dry, DoublePair gain, const BlockCoefficients& k) {
    return shapeLanes(scaled, dry, gain, k);
}

}  // namespace korvane
