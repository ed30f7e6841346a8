// One CLAP plug-in instance over an engine (the stereo or the mono
// processor, stereo_plugin.cpp and mono_plugin.cpp): the clap_plugin_t the
// host holds, its extensions (parameters, state, audio ports, latency,
// tail), and process(), which cuts the block at the sample times of the
// parameter changes that come with it, one engine call per piece with the
// values in force at its start, as the VST 2.4 plug-in runs when a host sets
// those values between calls.
//
// An Engine provides: kChannels, kDoubles (whether it has the 64-bit path),
// kPortType, kInputName, kOutputName, a constructor that draws its seeds
// (the instance's creation), controls() (the ControlSet shared with host
// threads, read once per process() call), restart(rate) (activation: the
// creation's state, the new rate), reset() (the creation's state),
// run(values, inputs, outputs, offset, frames) for float (and, with
// kDoubles, double) buffers, and gainChange() (the factor of level its
// processor left, gain_change.h).
#pragma once

#include <clap/clap.h>

#include <atomic>
#include <cstring>
#include <new>

#include "controls.h"
#include "gain_change.h"
#include "parameter_events.h"
#include "parameters.h"
#include "state_streams.h"

namespace korvane::clapshell {

// The rates an instance activates at.
inline constexpr double kLowestRate = 1.0;
inline constexpr double kHighestRate = 768000.0;

template <class Engine>
class PluginInstance {
public:
    // Main thread (the factory's create_plugin). Null when memory runs out.
    static const clap_plugin_t* create(const clap_plugin_descriptor_t* descriptor, const clap_host_t* host) {
        auto* instance = new (std::nothrow) PluginInstance(descriptor, host);
        return instance ? &instance->plugin_ : nullptr;
    }

private:
    PluginInstance(const clap_plugin_descriptor_t* descriptor, const clap_host_t* host) : host_(host) {
        plugin_ = {descriptor,      this,           init,  destroy, activate,     deactivate,
                   startProcessing, stopProcessing, reset, process, getExtension, onMainThread};
    }

    static PluginInstance& of(const clap_plugin_t* plugin) {
        return *static_cast<PluginInstance*>(plugin->plugin_data);
    }

    // Main thread. The host's parameter extension, for the rescan after a
    // load; the host may offer none.
    static bool init(const clap_plugin_t* plugin) {
        PluginInstance& self = of(plugin);
        if (self.host_->get_extension)
            self.hostParams_ =
                static_cast<const clap_host_params_t*>(self.host_->get_extension(self.host_, CLAP_EXT_PARAMS));
        return true;
    }

    // Main thread.
    static void destroy(const clap_plugin_t* plugin) { delete &of(plugin); }

    // Main thread. Refuses a rate the processors cannot run at. Every
    // activation starts from the state of the instance's creation.
    static bool activate(const clap_plugin_t* plugin, double sampleRate, uint32_t, uint32_t) {
        if (!(sampleRate >= kLowestRate && sampleRate <= kHighestRate)) return false;
        of(plugin).engine_.restart(sampleRate);
        of(plugin).meterDb_.store(0.0f, std::memory_order_relaxed);
        return true;
    }

    // Main thread.
    static void deactivate(const clap_plugin_t*) {}

    // Audio thread, for the four below.
    static bool startProcessing(const clap_plugin_t*) { return true; }
    static void stopProcessing(const clap_plugin_t*) {}
    // Back to the state of the instance's creation: cleared gain computer,
    // the seeds drawn then.
    static void reset(const clap_plugin_t* plugin) {
        of(plugin).engine_.reset();
        of(plugin).meterDb_.store(0.0f, std::memory_order_relaxed);
    }
    // Allocates nothing, locks nothing, makes no system call.
    static clap_process_status process(const clap_plugin_t* plugin, const clap_process_t* call) {
        return call ? of(plugin).processCall(*call) : CLAP_PROCESS_ERROR;
    }

    // Any thread.
    static const void* getExtension(const clap_plugin_t*, const char* id) {
        if (!id) return nullptr;
        if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kParams;
        if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &kState;
        if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &kAudioPorts;
        if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &kLatency;
        if (std::strcmp(id, CLAP_EXT_TAIL) == 0) return &kTail;
        return nullptr;
    }

    // Main thread. Nothing is ever asked for.
    static void onMainThread(const clap_plugin_t*) {}

    // A channel list of the bus when it holds at least the engine's channels,
    // every one of them there; else null.
    template <class Sample>
    static Sample* const* channelsOf(const clap_audio_buffer_t* bus) {
        if (!bus || bus->channel_count < Engine::kChannels) return nullptr;
        Sample* const* channels;
        if constexpr (sizeof(Sample) == sizeof(float))
            channels = bus->data32;
        else
            channels = bus->data64;
        if (!channels) return nullptr;
        for (uint32_t c = 0; c < Engine::kChannels; ++c)
            if (!channels[c]) return nullptr;
        return channels;
    }

    clap_process_status processCall(const clap_process_t& call) {
        const clap_audio_buffer_t* inputs = call.audio_inputs_count > 0 ? call.audio_inputs : nullptr;
        clap_audio_buffer_t* outputs = call.audio_outputs_count > 0 ? call.audio_outputs : nullptr;
        float* const* in32 = channelsOf<float>(inputs);
        float* const* out32 = channelsOf<float>(outputs);
        if (in32 && out32) return processBlock<float>(call, in32, out32, outputs);
        if constexpr (Engine::kDoubles) {
            double* const* in64 = channelsOf<double>(inputs);
            double* const* out64 = channelsOf<double>(outputs);
            if (in64 && out64) return processBlock<double>(call, in64, out64, outputs);
        }
        // No usable buffers: the changes still apply; a call with frames
        // to process fails.
        processBlock<float>(call, nullptr, nullptr, nullptr);
        return call.frames_count == 0 ? CLAP_PROCESS_CONTINUE : CLAP_PROCESS_ERROR;
    }

    template <class Sample>
    clap_process_status processBlock(const clap_process_t& call, Sample* const* inputs, Sample* const* outputs,
                                     clap_audio_buffer_t* outputBus) {
        const uint32_t frames = inputs ? call.frames_count : 0;
        ParameterEvents events(call.in_events, call.frames_count);
        ControlSet values = engine_.controls().read();
        bool changed[kNumControls] = {};
        for (uint32_t start = 0;;) {
            const uint32_t end = events.applyUntil(start, frames, values, changed);
            if (start >= frames) break;
            engine_.run(values, inputs, outputs, start, end - start);
            start = end;
        }
        for (int i = 0; i < kNumControls; ++i)
            if (changed[i]) engine_.controls().store(i, controlValue(values, i));
        if (outputBus) outputBus->constant_mask = 0;
        if (frames > 0) publishGainChange(call.out_events);
        return CLAP_PROCESS_CONTINUE;
    }

    // Audio thread. The block's gain change, for get_value and as a value
    // event at the block's start to the host (which may drop it: a full
    // list).
    void publishGainChange(const clap_output_events_t* out) {
        const float db = gainChangeDb(engine_.gainChange());
        meterDb_.store(db, std::memory_order_relaxed);
        if (!out || !out->try_push) return;
        clap_event_param_value_t event{};
        event.header.size = sizeof event;
        event.header.time = 0;
        event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        event.header.type = CLAP_EVENT_PARAM_VALUE;
        event.header.flags = 0;
        event.param_id = kGainChangeId;
        event.cookie = nullptr;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = static_cast<double>(db);
        out->try_push(out, &event.header);
    }

    // clap.params. Main thread, but for flush (audio thread while active).
    static uint32_t paramsCount(const clap_plugin_t*) { return kNumParameters; }
    static bool paramsInfo(const clap_plugin_t*, uint32_t index, clap_param_info_t* info) {
        return info && describeParameter(index, *info);
    }
    static bool paramsValue(const clap_plugin_t* plugin, clap_id id, double* value) {
        if (value && id == kGainChangeId) {
            *value = static_cast<double>(of(plugin).meterDb_.load(std::memory_order_relaxed));
            return true;
        }
        if (!value || !isControlIndex(id)) return false;
        *value = static_cast<double>(of(plugin).engine_.controls().load(static_cast<int>(id)));
        return true;
    }
    static bool paramsValueToText(const clap_plugin_t*, clap_id id, double value, char* out, uint32_t capacity) {
        return parameterText(id, value, out, capacity);
    }
    static bool paramsTextToValue(const clap_plugin_t*, clap_id id, const char* text, double* value) {
        return value && parameterFromText(id, text, *value);
    }
    // The changes of the list, as process() would apply them.
    static void paramsFlush(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t*) {
        PluginInstance& self = of(plugin);
        ParameterEvents events(in, 0);
        ControlSet values = self.engine_.controls().read();
        bool changed[kNumControls] = {};
        events.applyUntil(0, 0, values, changed);
        for (int i = 0; i < kNumControls; ++i)
            if (changed[i]) self.engine_.controls().store(i, controlValue(values, i));
    }

    // clap.state. Main thread; may run while audio runs (the controls are
    // atomics). A load that changes a value asks the host to read the
    // values again.
    static bool stateSave(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
        return writeControlState(stream, of(plugin).engine_.controls().read());
    }
    static bool stateLoad(const clap_plugin_t* plugin, const clap_istream_t* stream) {
        PluginInstance& self = of(plugin);
        const ControlSet before = self.engine_.controls().read();
        ControlSet restored = before;
        if (!readControlState(stream, restored)) return false;
        self.engine_.controls().write(restored);
        if (std::memcmp(&before, &restored, sizeof before) != 0 && self.hostParams_ && self.hostParams_->rescan)
            self.hostParams_->rescan(self.host_, CLAP_PARAM_RESCAN_VALUES);
        return true;
    }

    // clap.audio-ports. Main thread. One main port each way, paired for
    // processing in place.
    static uint32_t portsCount(const clap_plugin_t*, bool) { return 1; }
    static bool portsGet(const clap_plugin_t*, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
        if (index != 0 || !info) return false;
        *info = {};
        info->id = 0;
        std::strncpy(info->name, isInput ? Engine::kInputName : Engine::kOutputName, sizeof info->name - 1);
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        if constexpr (Engine::kDoubles)
            info->flags |= CLAP_AUDIO_PORT_SUPPORTS_64BITS | CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE;
        info->channel_count = Engine::kChannels;
        info->port_type = Engine::kPortType;
        info->in_place_pair = 0;
        return true;
    }

    // clap.latency and clap.tail. Main thread (tail: also audio thread).
    static uint32_t noSamples(const clap_plugin_t*) { return 0; }

    static constexpr clap_plugin_params_t kParams = {paramsCount,       paramsInfo,        paramsValue,
                                                     paramsValueToText, paramsTextToValue, paramsFlush};
    static constexpr clap_plugin_state_t kState = {stateSave, stateLoad};
    static constexpr clap_plugin_audio_ports_t kAudioPorts = {portsCount, portsGet};
    static constexpr clap_plugin_latency_t kLatency = {noSamples};
    static constexpr clap_plugin_tail_t kTail = {noSamples};

    clap_plugin_t plugin_{};
    const clap_host_t* host_;
    const clap_host_params_t* hostParams_ = nullptr;
    Engine engine_;
    // The gain change of the last processed block in dB, for the main
    // thread's get_value; written by process().
    std::atomic<float> meterDb_{0.0f};
};

}  // namespace korvane::clapshell
