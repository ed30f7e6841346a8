#include "block_coefficients.h"

#include <cmath>

namespace korvane {
namespace {

// The C library's pow, called at run time. Compilers rewrite pow(x, 2.0) as
// x * x, which differs from some libraries' pow in the last bit; the opaque
// exponent keeps every call a real library call, as the coefficients need.
double libraryPow(double base, double exponent) {
    volatile double opaque = exponent;
    return std::pow(base, opaque);
}

}  // namespace

BlockCoefficients computeBlockCoefficients(double sampleRate, const ControlSet& controls) {
    const double a = controls.A;
    const double b = controls.B;
    const double c = controls.C;
    const double d = controls.D;

    BlockCoefficients k{};
    // The double nearest 1/44100; multiplying by it is not the same as
    // dividing by 44100 in the last bit.
    k.overallScale = sampleRate * 2.2675736961451248e-05;
    // A square by pow, not by a product (see libraryPow).
    k.threshold = libraryPow(a + 0.6180339887498949, 2.0) * 1.618033988749895;
    k.thresholdRoot = std::sqrt(k.threshold);
    k.timeDivisor = 2.0 / libraryPow(k.overallScale, 0.5 - (k.overallScale - 1.0) * 0.0375);
    // The floor applies before the division by timeDivisor.
    k.attackSpeed = std::fmax(libraryPow((1.0 - b) * 0.4, 4.0) / k.overallScale, 1e-4) / k.timeDivisor;
    if (k.attackSpeed > 1e-6) {  // false for NaN too
        k.windowLength = static_cast<int32_t>(1.0 / k.attackSpeed);
        // Below about 3.6 Hz the window would come out 0 frames long, which
        // makes windowStep infinite and the gain state NaN: one frame is the
        // shortest window there is.
        if (k.windowLength < 1) k.windowLength = 1;
    } else {
        k.windowLength = 999999;
    }
    const double length = k.windowLength;
    k.windowStep = 0.99999999 / length;
    k.windowLimit = 1.0 - (length / (length + 1.0)) * k.windowStep;
    k.releaseSpeed = std::fmax(libraryPow((1.0 - c) * 0.4, 4.0) / k.overallScale, 1e-5) / k.timeDivisor;
    k.dryAmount = libraryPow(1.0 - std::fabs(d - 0.5) * 2.0, 1.618033988749895);
    k.wetMode = d > 0.499999;
    k.bypassed = k.threshold > 4.236;
    return k;
}

}  // namespace korvane
