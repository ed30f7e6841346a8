// "Korvane Mono": one channel in and out through the mono processor. Every
// activate() clears the gain computer and reseeds the generator, as a reset
// of a per-channel kernel does; hosts run one instance per channel.
#include <cstdint>
#include <new>

#include "control_ports.h"
#include "gain_change.h"
#include "mono_processor.h"
#include "plugin_description.h"
#include "plugin_descriptors.h"

namespace korvane::lv2 {
namespace {

struct MonoPlugin {
    MonoState state{{}, kMinimumSeed};  // a valid generator even before activate()
    double sampleRate = 0.0;
    ControlPorts controls;
    OutputPort gainChange;
    const float* input = nullptr;
    float* output = nullptr;
};

// Host's main thread (instantiation). Null when memory runs out.
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const*) {
    auto* plugin = new (std::nothrow) MonoPlugin;
    if (!plugin) return nullptr;
    plugin->sampleRate = sampleRate;
    return plugin;
}

// Audio thread or main thread, never during run(). Stores the location only.
void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    auto* plugin = static_cast<MonoPlugin*>(handle);
    if (port < kFirstAudioPort) {
        plugin->controls.connect(port, data);
        return;
    }
    if (port == gainChangePort(kMonoPlugin)) {
        plugin->gainChange.connect(data);
        return;
    }
    switch (port - kFirstAudioPort) {
        case 0: plugin->input = static_cast<const float*>(data); break;
        case 1: plugin->output = static_cast<float*>(data); break;
        default: break;
    }
}

// Host's main thread, never during run(): a fresh start for the channel.
void activate(LV2_Handle handle) { static_cast<MonoPlugin*>(handle)->state = freshMonoState(); }

// Audio thread. Controls are read once; the buffers may be in place. The
// gain change of the run goes to its port (unchanged when nothing is
// processed).
void run(LV2_Handle handle, uint32_t sampleCount) {
    auto* plugin = static_cast<MonoPlugin*>(handle);
    if (plugin->input && plugin->output)
        processMonoBlock(plugin->state, plugin->sampleRate, plugin->controls.read(), plugin->input, plugin->output,
                         sampleCount, 1);
    plugin->gainChange.write(gainChangeDb(plugin->state.gainChange));
}

// Host's main thread.
void deactivate(LV2_Handle) {}

// Host's main thread (instantiation).
void cleanup(LV2_Handle handle) { delete static_cast<MonoPlugin*>(handle); }

// Any thread. No extensions.
const void* extensionData(const char*) { return nullptr; }

}  // namespace

const LV2_Descriptor kMonoDescriptor = {
    kMonoPlugin.uri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace korvane::lv2
