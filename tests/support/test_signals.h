// The test signals of every suite, deterministic from their seeds. Each
// suite keeps the one it was written against: golden values and reference
// digests were computed from these exact samples.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace korvane::testing {

// Noise between -amplitude and amplitude, none of it below the denormal
// guard's limit (the processor tests).
inline std::vector<float> noiseAboveGuard(std::size_t n, unsigned seed, double amplitude = 0.9) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-amplitude, amplitude);
    std::vector<float> v(n);
    for (float& x : v) {
        do x = static_cast<float>(d(rng));
        while (std::fabs(x) < 1e-6f);
    }
    return v;
}

// Noise at a given level that swells over every 512 frames, with exact zeros
// and values below the denormal guard's limit mixed in, so that the output
// depends on the generator states as well as on the gain path (the VST
// plug-in's tests and its cross-platform digests).
inline std::vector<float> noiseWithGuardedSamples(std::size_t frames, uint32_t seed, float level) {
    std::vector<float> out(frames);
    uint32_t s = seed * 2654435761u + 1u;
    for (std::size_t i = 0; i < frames; ++i) {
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

// A sine of the channel's own pitch and level, with a few exact zeros and
// near-silent samples in it, from frame start on (the Audio Unit's tests).
inline std::vector<float> channelSine(std::size_t channel, std::size_t frames, std::size_t start = 0) {
    std::vector<float> samples(frames);
    const double level = 0.9 / static_cast<double>(channel + 1);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t n = start + i;
        samples[i] = static_cast<float>(level * std::sin(0.013 * static_cast<double>((channel + 1) * n)));
        if (n % 97 == 5) samples[i] = 0.0f;
        if (n % 89 == 7) samples[i] = 1e-30f;
    }
    return samples;
}

inline std::vector<std::vector<float>> channelSines(std::size_t channels, std::size_t frames, std::size_t start = 0) {
    std::vector<std::vector<float>> signals;
    for (std::size_t c = 0; c < channels; ++c) signals.push_back(channelSine(c, frames, start));
    return signals;
}

// Noise, loud and quiet by turns, with stretches of exact zeros (which the
// guard replaces) (the LV2 plug-ins' tests).
inline std::vector<float> noiseBurstsWithSilence(std::size_t frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(frames);
    for (std::size_t i = 0; i < frames; ++i) v[i] = (i / 300) % 4 == 3 ? 0.0f : d(rng) * ((i / 700) % 2 ? 0.9f : 0.01f);
    return v;
}

// Interleaved channels of noise bursts over a quiet tone, different on every
// channel, with stretches of digital silence (which the denormal guard
// replaces); float values held as doubles (the audio files of korvane-render's
// and the LV2 hosts' tests).
inline std::vector<double> testSignal(int channels, int64_t frames, int sampleRate, uint32_t seed) {
    std::vector<double> s(static_cast<size_t>(frames * channels));
    uint32_t x = seed | 1u;
    for (int64_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / sampleRate;
        for (int c = 0; c < channels; ++c) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const double noise = static_cast<double>(x) / 2147483648.0 - 1.0;
            const double beat = std::fmod(t + 0.07 * c, 0.25);
            const double burst = (0.3 + 0.1 * c) * std::exp(-beat * 20.0) * noise;
            const double tone = 0.05 * std::sin(2.0 * 3.141592653589793 * (110.0 * (c + 1)) * t);
            const bool silent = std::fmod(t, 0.5) > 0.45;  // 50 ms of zeros twice a second
            s[static_cast<size_t>(f * channels + c)] = silent ? 0.0 : static_cast<float>(burst + tone);
        }
    }
    return s;
}

// Lifts every sample to at least 1e-22 in magnitude and rounds it to float:
// a signal the denormal guard leaves alone, so a host's generator seeds can
// reach the output only through the dither (the real-host tests).
inline void keepClearOfTheGuard(std::vector<double>& samples) {
    for (double& x : samples) {
        if (std::fabs(x) < 1e-22) x = std::copysign(1e-22, x);
        x = static_cast<float>(x);
    }
}

}  // namespace korvane::testing
