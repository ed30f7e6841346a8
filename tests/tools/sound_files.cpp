/*
 * Builds repeatable test audio as interleaved doubles and moves it to and from disk through
 * libsndfile. The same arguments give the same signal, so a test can compare what comes back with
 * what it generated. A failed open or a short read or write throws std::runtime_error with the
 * path.
 */
#include "sound_files.h"

#include <sndfile.h>

#include <cmath>
#include <stdexcept>

namespace korvane::testing {

std::vector<double> testSignal(int channels, int64_t frames, int sampleRate, uint32_t seed) {
    std::vector<double> s(static_cast<size_t>(frames * channels));
    // Xorshift never leaves a zero state, so the low bit is forced on; seeds 30 and 31 therefore
    // give the same signal.
    uint32_t x = seed | 1u;
    for (int64_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / sampleRate;
        for (int c = 0; c < channels; ++c) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const double noise = static_cast<double>(x) / 2147483648.0 - 1.0;
            // A burst fades to exp(-5), about 0.007, over its 0.25 s; channel 1 runs 70 ms ahead
            // of channel 0.
            const double beat = std::fmod(t + 0.07 * c, 0.25);
            const double burst = (0.3 + 0.1 * c) * std::exp(-beat * 20.0) * noise;
            const double tone = 0.05 * std::sin(2.0 * 3.141592653589793 * (110.0 * (c + 1)) * t);
            const bool silent = std::fmod(t, 0.5) > 0.45;  // 50 ms of zeros twice a second
            // Rounded to float so that a float WAV file holds the value exactly and can be
            // compared bit for bit.
            s[static_cast<size_t>(f * channels + c)] = silent ? 0.0 : static_cast<float>(burst + tone);
        }
    }
    return s;
}

void writeSound(const std::string& path, const Sound& sound) {
    SF_INFO info{};
    info.samplerate = sound.sampleRate;
    info.channels = sound.channels;
    info.format = sound.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    if (sf_writef_double(f, sound.samples.data(), sound.frames()) != sound.frames())
        throw std::runtime_error(path + ": short write");
    sf_close(f);
}

Sound readSound(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    Sound s;
    s.sampleRate = info.samplerate;
    s.channels = info.channels;
    s.format = info.format;
    s.samples.resize(static_cast<size_t>(info.frames * info.channels));
    if (sf_readf_double(f, s.samples.data(), info.frames) != info.frames)
        throw std::runtime_error(path + ": short read");
    sf_close(f);
    return s;
}

}  // namespace korvane::testing
