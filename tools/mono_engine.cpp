/*
 * Keeps one state per channel and feeds all of them the same controls and sample rate.
 */
#include "mono_engine.h"

namespace korvane {

MonoEngine::MonoEngine(int channels, double sampleRate) : sampleRate_(sampleRate) {
    channels_.reserve(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) channels_.push_back(freshMonoState());
}

void MonoEngine::process(float* interleaved, int32_t frames) {
    const uint32_t stride = static_cast<uint32_t>(channels_.size());
    const uint32_t count = static_cast<uint32_t>(frames);
    // The channel count is the stride: with 2 channels, channel 1 starts at sample 1 and continues
    // at 3 and 5. Source and destination are the same pointer.
    for (uint32_t ch = 0; ch < stride; ++ch)
        processMonoBlock(channels_[ch], sampleRate_, controls_, interleaved + ch, interleaved + ch, count, stride);
}

bool MonoEngine::render(RenderStreams& streams) {
    return renderBlocks<float>(streams, [this](float* p, int32_t n) { process(p, n); });
}

}  // namespace korvane
