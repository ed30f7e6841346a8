// The processing runs behind the cross-platform comparison: digests of the
// output bits, the pow calls of the coefficient step, and the core's own
// processing of a reference case with the generator seeds the plug-in draws
// after srand(1) with the Windows C runtime (41, then 18467).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "controls.h"
#include "cross_platform_cases.h"
#include "exact_math.h"
#include "stereo_processor.h"
#include "test_signals.h"

namespace vsthost {

inline constexpr int kReferenceBlocks = 4;
inline constexpr int kReferenceFrames = 512;
inline constexpr uint64_t kFnvStart = 14695981039346656037ull;

inline uint64_t fnv1a(uint64_t h, const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

inline uint64_t bitsOf(double v) { return korvane::doubleBits(v); }

inline uint32_t referenceSignalSeed(size_t caseIndex) { return 1000 + 10 * static_cast<uint32_t>(caseIndex); }

inline korvane::ControlSet controlsOf(const ReferenceCase& c) {
    return {c.controls[0], c.controls[1], c.controls[2], c.controls[3]};
}

// The arguments of the five pow calls the coefficient step makes for these
// controls and rate (threshold, time divisor, attack, release, dry amount).
struct PowCall {
    double base, exponent;
};
inline std::array<PowCall, 5> powCalls(const ReferenceCase& c) {
    const double overallScale = static_cast<double>(c.sampleRate) * 2.2675736961451248e-05;
    const double a = c.controls[0], b = c.controls[1], cc = c.controls[2], d = c.controls[3];
    return {{{a + 0.6180339887498949, 2.0},
             {overallScale, 0.5 - (overallScale - 1.0) * 0.0375},
             {(1.0 - b) * 0.4, 4.0},
             {(1.0 - cc) * 0.4, 4.0},
             {1.0 - std::fabs(d - 0.5) * 2.0, 1.618033988749895}}};
}

struct Digests {
    uint64_t floatPath, doublePath;
};

// Runs the reference blocks through two processors, one per path, each fed
// by `process` (the plug-in or the core) from the same seeds.
template <class FloatProcess, class DoubleProcess>
Digests referenceDigests(const ReferenceCase& c, uint32_t signalSeed, FloatProcess&& processFloats,
                         DoubleProcess&& processDoubles) {
    constexpr int n = kReferenceFrames;
    Digests d{kFnvStart, kFnvStart};
    for (int block = 0; block < kReferenceBlocks; ++block) {
        std::vector<float> l = korvane::testing::noiseWithGuardedSamples(n, signalSeed + 2 * block, c.level);
        std::vector<float> r = korvane::testing::noiseWithGuardedSamples(n, signalSeed + 2 * block + 1, c.level);
        std::vector<float> outL(n), outR(n);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {outL.data(), outR.data()};
        processFloats(in, out, n);
        d.floatPath = fnv1a(fnv1a(d.floatPath, outL.data(), n * 4), outR.data(), n * 4);
        std::vector<double> dl(l.begin(), l.end()), dr(r.begin(), r.end()), doutL(n), doutR(n);
        double* din[2] = {dl.data(), dr.data()};
        double* dout[2] = {doutL.data(), doutR.data()};
        processDoubles(din, dout, n);
        d.doublePath = fnv1a(fnv1a(d.doublePath, doutL.data(), n * 8), doutR.data(), n * 8);
    }
    return d;
}

inline Digests coreReferenceDigests(const ReferenceCase& c, uint32_t signalSeed) {
    korvane::StereoState floats{}, doubles{};
    floats.noiseL = doubles.noiseL = 0u - 41u;
    floats.noiseR = doubles.noiseR = 0u - 18467u;
    const double rate = static_cast<double>(c.sampleRate);
    const korvane::ControlSet controls = controlsOf(c);
    return referenceDigests(
        c, signalSeed,
        [&](float** in, float** out, int n) { korvane::processStereoBlock(floats, rate, controls, in, out, n); },
        [&](double** in, double** out, int n) { korvane::processStereoBlock(doubles, rate, controls, in, out, n); });
}

}  // namespace vsthost
