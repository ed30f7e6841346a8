// "Korvane": stereo in and out through the stereo processor's 32-bit path,
// both channels sharing one gain computer. The generators are seeded once,
// at instantiation (freshStereoState); every activate() returns
// the instance to that state (cleared gain computer, the same seeds), so
// nothing of its history carries over and no new seed is drawn.
#include <cstdint>
#include <new>

#include "control_ports.h"
#include "gain_change.h"
#include "plugin_description.h"
#include "plugin_descriptors.h"
#include "stereo_processor.h"

namespace korvane::lv2 {
namespace {

struct StereoPlugin {
    StereoState state{};
    StereoState instantiated{};  // as seeded at instantiation
    double sampleRate = 0.0;
    ControlPorts controls;
    OutputPort gainChange;
    const float* inputs[2] = {nullptr, nullptr};
    float* outputs[2] = {nullptr, nullptr};
};

// Host's main thread (instantiation). Null when memory runs out.
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const*) {
    auto* plugin = new (std::nothrow) StereoPlugin;
    if (!plugin) return nullptr;
    plugin->sampleRate = sampleRate;
    plugin->state = freshStereoState();
    plugin->instantiated = plugin->state;
    return plugin;
}

// Audio thread or main thread, never during run(). Stores the location only.
void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    auto* plugin = static_cast<StereoPlugin*>(handle);
    if (port < kFirstAudioPort) {
        plugin->controls.connect(port, data);
        return;
    }
    if (port == gainChangePort(kStereoPlugin)) {
        plugin->gainChange.connect(data);
        return;
    }
    switch (port - kFirstAudioPort) {
        case 0: plugin->inputs[0] = static_cast<const float*>(data); break;
        case 1: plugin->inputs[1] = static_cast<const float*>(data); break;
        case 2: plugin->outputs[0] = static_cast<float*>(data); break;
        case 3: plugin->outputs[1] = static_cast<float*>(data); break;
        default: break;
    }
}

// Host's main thread, never during run(): back to the state of
// instantiation, so that the output after it depends on nothing before.
void activate(LV2_Handle handle) {
    auto* plugin = static_cast<StereoPlugin*>(handle);
    plugin->state = plugin->instantiated;
}

// Audio thread: the run's frames through the processor, when every buffer
// is connected. Controls are read once; buffers may be in place.
void processRun(StereoPlugin& plugin, uint32_t sampleCount) {
    if (!plugin.inputs[0] || !plugin.inputs[1] || !plugin.outputs[0] || !plugin.outputs[1]) return;
    const ControlSet controls = plugin.controls.read();
    const float* in[2] = {plugin.inputs[0], plugin.inputs[1]};
    float* out[2] = {plugin.outputs[0], plugin.outputs[1]};
    // The processor counts frames in a signed 32-bit value; longer runs go
    // in slices, which gives the same samples and state as one call.
    constexpr uint32_t kMaxSlice = 0x40000000u;
    while (sampleCount > 0) {
        const uint32_t n = sampleCount < kMaxSlice ? sampleCount : kMaxSlice;
        processStereoBlock(plugin.state, plugin.sampleRate, controls, in, out, static_cast<int32_t>(n));
        for (int c = 0; c < 2; ++c) {
            in[c] += n;
            out[c] += n;
        }
        sampleCount -= n;
    }
}

// Audio thread. The gain change of the run goes to its port (unchanged when
// nothing is processed).
void run(LV2_Handle handle, uint32_t sampleCount) {
    auto* plugin = static_cast<StereoPlugin*>(handle);
    processRun(*plugin, sampleCount);
    plugin->gainChange.write(gainChangeDb(plugin->state.gainChange));
}

// Host's main thread.
void deactivate(LV2_Handle) {}

// Host's main thread (instantiation).
void cleanup(LV2_Handle handle) { delete static_cast<StereoPlugin*>(handle); }

// Any thread. No extensions.
const void* extensionData(const char*) { return nullptr; }

}  // namespace

const LV2_Descriptor kStereoDescriptor = {
    kStereoPlugin.uri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace korvane::lv2
