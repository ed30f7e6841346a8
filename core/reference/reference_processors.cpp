/*
 * Each frame passes through the same chain: tiny input is replaced by noise, the sample is scaled,
 * the gain is updated from the scaled peak, the sample is shaped with that new gain, and the float
 * result is dithered. The gain and generator states carry over between frames and calls. The input
 * guard uses a generator's state before it advances and the dither uses the state after, so the
 * place of the step within the loop affects the output.
 */
#include "reference_processors.h"

#include <cmath>
#include <cstddef>

#include "block_coefficients.h"
#include "floating_point_guard.h"

namespace korvane::reference {
namespace {

// Xorshift on 32 bits: a zero state would stay zero for good, so seeds must be nonzero.
uint32_t step(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Zero counts as tiny, so silence becomes positive noise of at most about 5.1e-8. A NaN fails the
// comparison and passes through.
double guard(double x, uint32_t s) {
    if (std::fabs(x) < 1.18e-23) return static_cast<double>(s) * 1.18e-17;
    return x;
}

// The exponent is taken after rounding to float: 0.75 gives 0 and 1.0 gives 1, as does a double so
// close below 1 that it rounds up.
int frexpExponent(double y) {
    const float f = static_cast<float>(y);
    if (!std::isfinite(f)) return 0;  // any exponent would do: the sum stays inf or NaN
    int e = 0;
    std::frexp(f, &e);
    return e;
}

// The offset scales with the exponent of y. For y = 1.0 it is at most about 7.0e-16, far below a
// float step, so it changes the stored float only when y lies almost midway between two floats.
double ditherDouble(double y, uint32_t s) {
    const int e = frexpExponent(y);
    double t = static_cast<double>(s) - 2147483647.0;
    t = t * 3.553e-44;
    t = std::ldexp(t, e + 62);
    return y + t;
}

// The mono form in the platform's widest type: long double, or double where
// the build asks for the double form (as Apple arm64 has it).
#if defined(KORVANE_DITHER_IN_DOUBLE)
using Widest = double;
constexpr Widest kWidestDitherScale = 3.553e-44;
#else
using Widest = long double;
constexpr Widest kWidestDitherScale = 3.553e-44L;
#endif

// The subtraction is exact in double; the product and sum use the wider type. The result is
// rounded to double here and to float by the caller, and that double rounding is part of the
// result.
double ditherExtended(double y, uint32_t s) {
    const int e = frexpExponent(y);
    const double d = static_cast<double>(s) - 2147483647.0;
    Widest t = static_cast<Widest>(d) * kWidestDitherScale;
    t = std::ldexp(t, e + 62);
    return static_cast<double>(static_cast<Widest>(y) + t);
}

// The quotient is formed before the product; another order could round differently.
double scale(double x, const BlockCoefficients& k, double previousGain) {
    if (k.wetMode) return x * (previousGain / k.threshold);
    return x / k.threshold;
}

double gainUpdate(GainState& g, double peak, const BlockCoefficients& k) {
    // Reads the previous frame's gain, so it must come before g.gain is replaced below.
    const double ceiling = (k.thresholdRoot * g.gain) * 0.6180339887498949;
    // The envelope falls by at most releaseSpeed per frame. A NaN peak makes fmin return the
    // ceiling.
    g.envelope = std::fmax(g.envelope - k.releaseSpeed, std::fmin(peak, ceiling));
    g.windowSum = g.envelope * k.windowStep + g.windowSum;
    g.windowPos = k.windowStep + g.windowPos;
    if (g.windowPos > k.windowLimit) {
        g.pointOld = g.pointMid;
        g.pointMid = g.pointNew;
        g.pointNew = g.windowSum;
        g.windowPos = 0.0;
        g.windowSum = 0.0;
    }
    // With points 0.1, 0.2, 0.4 the curve runs from 0.3 at t = 0 to 0.6 at t = 1. After the shift,
    // 0.2 and 0.4 are old and mid, so it starts again at 0.6.
    const double t = g.windowPos;
    const double u = 1.0 - t;
    double curve = (u * g.pointOld) * u;
    curve = curve + g.pointMid;
    curve = curve + ((g.pointMid + g.pointMid) * u) * t;
    curve = curve + (t * g.pointNew) * t;
    // The cap keeps the gain at about 0.0001 or more, so shape can divide by it.
    g.gain = 1.0 - std::fmin(curve, 0.9999);
    return g.gain;
}

double shape(double scaled, double dry, double gain, const BlockCoefficients& k) {
    const double wetAmount = 1.0 - k.dryAmount;
    double shaperIn;
    if (k.wetMode) {
        shaperIn = ((wetAmount * scaled) * gain) * k.threshold;
    } else {
        shaperIn = ((scaled / (k.threshold + 0.1)) * wetAmount) / gain;
    }
    const double x = std::fmax(std::fmin(shaperIn, 2.305929007734908), -2.305929007734908);
    const double x2 = x * x;
    const double x3 = x2 * x;
    const double x5 = x3 * x2;
    const double x7 = x5 * x2;
    const double x9 = x7 * x2;
    const double x11 = x9 * x2;
    double shaped = x - x3 / 6.0;
    shaped = shaped + x5 / 69.0;
    shaped = shaped - x7 / 2530.08;
    shaped = shaped + x9 / 224985.6;
    shaped = shaped - x11 / 9979200.0;
    // With dryAmount 0.25 and gain 0.8 this is (1 - 0.6) * 0.25 = 0.1 of the dry sample.
    const double dryTerm = (1.0 - wetAmount * gain) * (dry * k.dryAmount);
    return shaped + dryTerm;
}

void stepPair(uint32_t& l, uint32_t& r) {
    step(l);
    step(r);
    // Unsigned differences measure distance around the wrap: l = 5 and r = 0xFFFFFFFF are 6 apart,
    // so r steps once more.
    if (static_cast<uint32_t>(l - r) < 0x40000000u || static_cast<uint32_t>(r - l) < 0x40000000u) step(r);
}

template <class Sample>
void stereo(StereoState& st, double sampleRate, ControlSet controls, const Sample* const* inputs,
            Sample* const* outputs, int32_t sampleFrames) {
    const FloatingPointGuard fpGuard;
    const BlockCoefficients k = computeBlockCoefficients(sampleRate, controls);
    if (sampleFrames <= 0) return;
    for (int32_t i = 0; i < sampleFrames; ++i) {
        const double inL = static_cast<double>(inputs[0][i]);
        const double inR = static_cast<double>(inputs[1][i]);
        const double dryL = guard(inL, st.noiseL);
        const double dryR = guard(inR, st.noiseR);
        double outL = dryL;
        double outR = dryR;
        if (!k.bypassed) {
            // Both channels are scaled with the old gain before gainUpdate overwrites it.
            const double scaledL = scale(dryL, k, st.gain.gain);
            const double scaledR = scale(dryR, k, st.gain.gain);
            const double peak = std::fmax(std::fabs(scaledL), std::fabs(scaledR));
            const double gain = gainUpdate(st.gain, peak, k);
            outL = shape(scaledL, dryL, gain, k);
            outR = shape(scaledR, dryR, gain, k);
        }
        // Runs when bypassed and for doubles too, so the generators advance alike on every path.
        stepPair(st.noiseL, st.noiseR);
        if constexpr (sizeof(Sample) == sizeof(float)) {
            outputs[0][i] = static_cast<float>(ditherDouble(outL, st.noiseL));
            outputs[1][i] = static_cast<float>(ditherDouble(outR, st.noiseR));
        } else {
            outputs[0][i] = outL;
            outputs[1][i] = outR;
        }
    }
}

}  // namespace

void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls, const float* const* inputs,
                        float* const* outputs, int32_t sampleFrames) {
    stereo(state, sampleRate, controls, inputs, outputs, sampleFrames);
}

void processStereoBlock(StereoState& state, double sampleRate, ControlSet controls, const double* const* inputs,
                        double* const* outputs, int32_t sampleFrames) {
    stereo(state, sampleRate, controls, inputs, outputs, sampleFrames);
}

void processMonoBlock(MonoState& state, double sampleRate, ControlSet controls, const float* input, float* output,
                      uint32_t frameCount, uint32_t stride) {
    const FloatingPointGuard fpGuard;
    const BlockCoefficients k = computeBlockCoefficients(sampleRate, controls);
    GainState& g = state.gain;
    NoiseState& noise = state.noise;
    for (uint32_t f = 0; f < frameCount; ++f) {
        // Widened before multiplying, so a large frame index times stride does not wrap at 32
        // bits.
        const std::size_t at = static_cast<std::size_t>(f) * stride;
        const double dry = guard(static_cast<double>(input[at]), noise);
        double out = dry;
        if (!k.bypassed) {
            const double scaled = scale(dry, k, g.gain);
            const double gain = gainUpdate(g, std::fabs(scaled), k);
            out = shape(scaled, dry, gain, k);
        }
        step(noise);
        output[at] = static_cast<float>(ditherExtended(out, noise));
    }
}

}  // namespace korvane::reference
