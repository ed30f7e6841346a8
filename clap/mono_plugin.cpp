// "Korvane Mono": one channel in and out through the mono processor, the
// LV2 "Korvane Mono" plug-in's processing (the host's rate as a double, the
// 32-bit path). Its generator is seeded when the instance is created, and
// every activation and reset() returns to that state (cleared gain
// computer, the same seed), as the stereo plug-in does.
#include <clap/ext/audio-ports.h>

#include "atomic_controls.h"
#include "mono_processor.h"
#include "plugin_descriptors.h"
#include "plugin_instance.h"

namespace korvane::clapshell {
namespace {

class MonoEngine {
public:
    static constexpr uint32_t kChannels = 1;
    static constexpr bool kDoubles = false;
    static constexpr const char* kPortType = CLAP_PORT_MONO;
    static constexpr const char* kInputName = "Mono In";
    static constexpr const char* kOutputName = "Mono Out";

    MonoEngine() : created_(freshMonoState()), state_(created_) {}

    AtomicControls& controls() { return controls_; }

    void restart(double sampleRate) {
        state_ = created_;
        rate_ = sampleRate;
    }
    void reset() { state_ = created_; }

    void run(const ControlSet& values, float* const* inputs, float* const* outputs, uint32_t offset, uint32_t frames) {
        processMonoBlock(state_, rate_, values, inputs[0] + offset, outputs[0] + offset, frames, 1);
    }
    double gainChange() const { return state_.gainChange; }

private:
    AtomicControls controls_;
    MonoState created_;
    MonoState state_;
    double rate_ = 44100.0;
};

}  // namespace

const clap_plugin_t* createMonoPlugin(const clap_host_t* host) {
    return PluginInstance<MonoEngine>::create(&kMonoDescriptor, host);
}

}  // namespace korvane::clapshell
