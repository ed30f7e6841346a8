/*
 * Moves a whole Sound to or from disk with one libsndfile transfer each way, and throws
 * std::runtime_error on a failed open or a short count.
 */
#include "sound_files.h"

#include <sndfile.h>

#include <stdexcept>

namespace korvane::testing {

void writeSound(const std::string& path, const Sound& sound) {
    SF_INFO info{};
    info.samplerate = sound.sampleRate;
    info.channels = sound.channels;
    info.format = sound.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    // Counts are in frames: 7 stereo samples make frames() 3, so the odd last sample is not
    // written.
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
    // Sized before the read, which fills it in place: 100 stereo frames need 200 doubles.
    s.samples.resize(static_cast<size_t>(info.frames * info.channels));
    if (sf_readf_double(f, s.samples.data(), info.frames) != info.frames)
        throw std::runtime_error(path + ": short read");
    sf_close(f);
    return s;
}

}  // namespace korvane::testing
