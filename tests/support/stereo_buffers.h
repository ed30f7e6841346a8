// Two test channels in both sample formats, with output buffers and the
// pointer arrays a host hands to the two processing calls.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "test_signals.h"

namespace vsthost {

struct StereoBuffers {
    StereoBuffers(size_t frames, uint32_t seed, float level)
        : l(korvane::testing::noiseWithGuardedSamples(frames, seed, level)),
          r(korvane::testing::noiseWithGuardedSamples(frames, seed + 1, level)),
          outL(frames),
          outR(frames),
          dl(l.begin(), l.end()),
          dr(r.begin(), r.end()),
          doutL(frames),
          doutR(frames) {}

    std::vector<float> l, r, outL, outR;
    std::vector<double> dl, dr, doutL, doutR;
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {outL.data(), outR.data()};
    double* din[2] = {dl.data(), dr.data()};
    double* dout[2] = {doutL.data(), doutR.data()};

    // Every output sample of both paths is finite.
    bool outputsFinite() const {
        for (size_t i = 0; i < outL.size(); ++i)
            if (!std::isfinite(outL[i]) || !std::isfinite(outR[i]) || !std::isfinite(doutL[i]) ||
                !std::isfinite(doutR[i]))
                return false;
        return true;
    }
};

}  // namespace vsthost
