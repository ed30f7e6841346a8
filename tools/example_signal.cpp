/*
 * Builds the example one frame at a time as the sum of a sweep, a kick and a noise snare, using no
 * outside randomness, and flattens such a signal into left-right pairs.
 */
#include "example_signal.h"

#include <cmath>
#include <cstdint>

namespace korvane {

StereoSignal makeExampleSignal(double sampleRate, double seconds) {
    const double pi = 3.14159265358979323846;
    const size_t frames = static_cast<size_t>(sampleRate * seconds);
    StereoSignal s{sampleRate, std::vector<float>(frames), std::vector<float>(frames)};
    uint32_t noise = 0x9E3779B9u;  // fixed, so the example is the same everywhere
    double sweepPhase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // Sweep from 60 Hz to 6 kHz, quiet, under everything.
        const double freq = 60.0 * std::pow(100.0, t / seconds);
        // Phase is summed step by step because the frequency keeps changing; sin(2 * pi * freq *
        // t) would run sharp.
        sweepPhase += 2.0 * pi * freq / sampleRate;
        const double sweep = 0.12 * std::sin(sweepPhase);
        // A kick on every beat at 120 BPM and a noise snare on the off-beats.
        const double beat = std::fmod(t, 0.5);
        const double kick =
            0.9 * std::exp(-beat * 18.0) * std::sin(2.0 * pi * (50.0 + 90.0 * std::exp(-beat * 30.0)) * beat);
        // Xorshift step: the state must never be 0, or it would stay 0.
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const double white = static_cast<double>(noise) / 2147483648.0 - 1.0;
        const double off = std::fmod(t + 0.25, 0.5);
        // Hits alternate in strength: 0.35 at t = 0.25 s, where the fmod gives 0.5, and 0.7 at
        // 0.75 s, where it wraps to 0.
        const double snare = (std::fmod(t + 0.25, 1.0) < 0.5 ? 0.7 : 0.35) * std::exp(-off * 28.0) * white;
        s.left[i] = static_cast<float>(sweep + kick + 0.8 * snare);
        s.right[i] = static_cast<float>(0.9 * sweep + kick + snare);
    }
    return s;
}

std::vector<float> interleave(const StereoSignal& signal) {
    // Sized from left alone, so right must be at least as long.
    std::vector<float> interleaved(2 * signal.left.size());
    for (size_t i = 0; i < signal.left.size(); ++i) {
        interleaved[2 * i] = signal.left[i];
        interleaved[2 * i + 1] = signal.right[i];
    }
    return interleaved;
}

}  // namespace korvane
