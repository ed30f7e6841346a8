// Deterministic stereo test input: noise at a given level with exact zeros
// and values below the denormal guard's bound mixed in, so that the output
// depends on the generator states as well as on the gain path.
#pragma once

#include <cstdint>
#include <vector>

namespace vsthost {

inline std::vector<float> testSignal(size_t frames, uint32_t seed, float level) {
    std::vector<float> out(frames);
    uint32_t s = seed * 2654435761u + 1u;
    for (size_t i = 0; i < frames; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        const float unit = static_cast<float>(static_cast<int32_t>(s)) * (1.0f / 2147483648.0f);
        if (i % 97 == 13)
            out[i] = 0.0f;
        else if (i % 89 == 7)
            out[i] = unit * 1e-30f;
        else
            out[i] = unit * level * (1.0f + static_cast<float>(i % 512) / 256.0f);
    }
    return out;
}

// Two test channels in both sample formats, with output buffers and the
// pointer arrays a host hands to the two processing calls.
struct StereoBuffers {
    StereoBuffers(size_t frames, uint32_t seed, float level)
        : l(testSignal(frames, seed, level)),
          r(testSignal(frames, seed + 1, level)),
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
};

}  // namespace vsthost
