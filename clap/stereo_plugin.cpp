// "Korvane": stereo in and out through the stereo processor, both channels
// sharing one gain computer, on the 32-bit path (with its dither) or the
// 64-bit one, over the core's StereoInstance as the VST 2.4 and VST3
// plug-ins are: the generators seeded once, when the instance is created,
// and the host's rate kept as a 32-bit float, so the first activation gives
// those plug-ins' bits. Every activation and reset() returns to the creation's
// state (cleared gain computer, the same seeds).
#include <clap/ext/audio-ports.h>

#include "plugin_descriptors.h"
#include "plugin_instance.h"
#include "stereo_instance.h"

namespace korvane::clapshell {
namespace {

class StereoEngine {
public:
    static constexpr uint32_t kChannels = 2;
    static constexpr bool kDoubles = true;
    static constexpr const char* kPortType = CLAP_PORT_STEREO;
    static constexpr const char* kInputName = "Stereo In";
    static constexpr const char* kOutputName = "Stereo Out";

    AtomicControls& controls() { return instance_.controls; }

    void restart(double sampleRate) {
        resetStereoInstance(instance_);
        setStereoSampleRate(instance_, sampleRate);
    }
    void reset() { resetStereoInstance(instance_); }

    template <class Sample>
    void run(const ControlSet& values, Sample* const* inputs, Sample* const* outputs, uint32_t offset,
             uint32_t frames) {
        const StereoCall call{values, beginStereoCall(instance_).sampleRate};
        // The processor counts frames in a signed 32-bit value; longer
        // pieces go in slices, which gives the same samples and state. Each
        // slice starts at its own pointers, so no offset past that range is
        // ever handed over.
        constexpr uint32_t kMaxSlice = 0x40000000u;
        const Sample* in[2] = {inputs[0] + offset, inputs[1] + offset};
        Sample* out[2] = {outputs[0] + offset, outputs[1] + offset};
        while (frames > 0) {
            const uint32_t n = frames < kMaxSlice ? frames : kMaxSlice;
            processStereoFrames(instance_, call, in, out, 0, static_cast<int32_t>(n));
            for (int c = 0; c < 2; ++c) {
                in[c] += n;
                out[c] += n;
            }
            frames -= n;
        }
    }

    double gainChange() const { return instance_.state.gainChange; }

private:
    // Created with the engine, which the plug-in instance creates: the
    // seeds are drawn then.
    StereoInstance instance_;
};

}  // namespace

const clap_plugin_t* createStereoPlugin(const clap_host_t* host) {
    return PluginInstance<StereoEngine>::create(&kStereoDescriptor, host);
}

}  // namespace korvane::clapshell
