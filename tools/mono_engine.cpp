#include "mono_engine.h"

#include "mono_processor.h"

namespace korvane {

MonoEngine::MonoEngine(int channels, double sampleRate)
    : channels_(static_cast<size_t>(channels)), sampleRate_(sampleRate) {
    for (ChannelState& c : channels_) {
        c.gain = GainState{};
        seedNoise(c.noise);
    }
}

void MonoEngine::process(float* interleaved, uint32_t frames) {
    const uint32_t stride = static_cast<uint32_t>(channels_.size());
    for (uint32_t ch = 0; ch < stride; ++ch) {
        ChannelState& c = channels_[ch];
        processMonoBlock(c.gain, c.noise, sampleRate_, controls_.A, controls_.B, controls_.C, controls_.D,
                         interleaved + ch, interleaved + ch, frames, stride);
    }
}

}  // namespace korvane
