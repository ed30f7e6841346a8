// "Korvane": stereo in and out through the stereo processor, both channels
// sharing one gain computer, on the 32-bit path (with its dither) or the
// 64-bit one. The generators are seeded once, when the instance is created,
// from rand() as the VST 2.4 instance does, and the host's rate is kept as a
// 32-bit float as that plug-in keeps it, so the first activation gives that
// plug-in's bits. Every activation and reset() returns to the creation's
// state (cleared gain computer, the same seeds).
#include <clap/ext/audio-ports.h>

#include "plugin_descriptors.h"
#include "plugin_instance.h"
#include "stereo_processor.h"

namespace korvane::clapshell {
namespace {

class StereoEngine {
public:
    static constexpr uint32_t kChannels = 2;
    static constexpr bool kDoubles = true;
    static constexpr const char* kPortType = CLAP_PORT_STEREO;
    static constexpr const char* kInputName = "Stereo In";
    static constexpr const char* kOutputName = "Stereo Out";

    StereoEngine() : created_(freshStereoState()), state_(created_) {}

    void restart(double sampleRate) {
        state_ = created_;
        rate_ = static_cast<float>(sampleRate);
    }
    void reset() { state_ = created_; }

    template <class Sample>
    void run(const ControlSet& values, Sample* const* inputs, Sample* const* outputs, uint32_t offset,
             uint32_t frames) {
        const Sample* in[2] = {inputs[0] + offset, inputs[1] + offset};
        Sample* out[2] = {outputs[0] + offset, outputs[1] + offset};
        // The processor counts frames in a signed 32-bit value; longer
        // pieces go in slices, which gives the same samples and state.
        constexpr uint32_t kMaxSlice = 0x40000000u;
        while (frames > 0) {
            const uint32_t n = frames < kMaxSlice ? frames : kMaxSlice;
            processStereoBlock(state_, static_cast<double>(rate_), values, in, out, static_cast<int32_t>(n));
            for (int c = 0; c < 2; ++c) {
                in[c] += n;
                out[c] += n;
            }
            frames -= n;
        }
    }

private:
    StereoState created_;
    StereoState state_;
    float rate_ = 44100.0f;
};

}  // namespace

const clap_plugin_t* createStereoPlugin(const clap_host_t* host) {
    return PluginInstance<StereoEngine>::create(&kStereoDescriptor, host);
}

}  // namespace korvane::clapshell
