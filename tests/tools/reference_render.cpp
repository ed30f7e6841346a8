/*
 * Seeds fresh noise state after resetting the process-wide rand sequence, runs a signal through
 * the stereo or mono block processor, and returns it interleaved like the input. The stereo path
 * splits the signal into one buffer per channel and joins them afterwards; the mono path works on
 * an interleaved copy with a stride. State carries over between the blocks of one call, so they
 * have to run in frame order.
 */
#include "reference_render.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "mono_processor.h"
#include "stereo_processor.h"

namespace korvane::testing {
namespace {

template <class Sample>
std::vector<Sample> stereo(const std::vector<Sample>& in, float sampleRate, ControlSet controls, unsigned seed,
                           int blockSize) {
    std::srand(seed);
    StereoState st{};
    seedNoise(st.noiseL);
    seedNoise(st.noiseR);
    const size_t frames = in.size() / 2;
    std::vector<Sample> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = in[2 * i];
        right[i] = in[2 * i + 1];
    }
    // With 1000 frames and a blockSize of 512 the blocks hold 512 and 488 frames. blockSize must
    // be positive, because 0 would never advance the loop.
    for (size_t at = 0; at < frames; at += static_cast<size_t>(blockSize)) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(blockSize, frames - at));
        Sample* bufs[2] = {left.data() + at, right.data() + at};
        processStereoBlock(st, static_cast<double>(sampleRate), controls, bufs, bufs, n);
    }
    std::vector<Sample> out(in.size());
    for (size_t i = 0; i < frames; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}

}  // namespace

std::vector<float> referenceStereo(const std::vector<float>& in, float sampleRate, ControlSet controls, unsigned seed,
                                   int blockSize) {
    return stereo(in, sampleRate, controls, seed, blockSize);
}

std::vector<double> referenceStereo(const std::vector<double>& in, float sampleRate, ControlSet controls, unsigned seed,
                                    int blockSize) {
    return stereo(in, sampleRate, controls, seed, blockSize);
}

std::vector<float> referenceMono(const std::vector<float>& in, int channels, double sampleRate, ControlSet controls,
                                 unsigned seed, int blockSize) {
    std::srand(seed);
    std::vector<MonoState> states(static_cast<size_t>(channels));
    for (MonoState& state : states) seedNoise(state.noise);
    std::vector<float> out = in;
    const size_t frames = in.size() / static_cast<size_t>(channels);
    for (size_t at = 0; at < frames; at += static_cast<size_t>(blockSize)) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(blockSize, frames - at));
        for (int c = 0; c < channels; ++c) {
            // With 2 channels, a block starting at frame 64 and c = 1, p points at sample 64 * 2 +
            // 1 = 129, and the stride steps over the other channel.
            float* p = out.data() + at * channels + c;
            processMonoBlock(states[c], sampleRate, controls, p, p, n, static_cast<uint32_t>(channels));
        }
    }
    return out;
}

}  // namespace korvane::testing
