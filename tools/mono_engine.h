// The mono engine: every channel of an interleaved buffer through its own
// mono processor state, as the Audio Unit build's kernels process them.
#pragma once

#include <cstdint>
#include <vector>

#include "controls.h"
#include "mono_processor.h"
#include "render_engine.h"

namespace korvane {

class MonoEngine final : public RenderEngine {
public:
    // Clears and seeds one state per channel, channel 0 first, each state
    // cleared then seeded (one rand() draw each, more if it yields 0).
    MonoEngine(int channels, double sampleRate);

    void setControls(const ControlSet& controls) { controls_ = controls; }
    const ControlSet& controls() const { return controls_; }

    // Processes frames interleaved frames in place, channel by channel.
    void process(float* interleaved, int32_t frames);

    // Through the mono processor's 32-bit path, its only one.
    bool render(RenderStreams& streams) override;

private:
    std::vector<MonoState> channels_;
    double sampleRate_;
    ControlSet controls_ = kDefaultControls;
};

}  // namespace korvane
