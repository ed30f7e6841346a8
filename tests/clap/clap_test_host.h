// A small CLAP host for tests: loads the built Korvane.clap as a host does
// (dlopen / LoadLibrary, clap_entry, init, the plug-in factory), creates a
// plug-in by its ID and drives it only through clap_plugin_t and the
// extensions it answers. Also what a host lends a plug-in: a clap_host_t
// that notes every call the plug-in makes into it and from which thread,
// lists of input events, and streams for state that hand out or take a
// chosen number of bytes per call.
#pragma once

#include <clap/clap.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace claphost {

inline constexpr const char kStereoId[] = "com.mossgate.korvane";
inline constexpr const char kMonoId[] = "com.mossgate.korvane-mono";

// The library, loaded once per process from the path the build passes in
// (or the copy the environment's KORVANE_CLAP_PATH names), its entry's
// init() called once; stays loaded until exit.
class Module {
public:
    static Module& instance();
    const std::string& path() const { return path_; }
    const clap_plugin_entry_t* entry() const { return entry_; }
    const clap_plugin_factory_t* factory() const { return factory_; }

private:
    Module();
    std::string path_;
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_factory_t* factory_ = nullptr;
};

// The host side of one instance. Calls that must come from the main thread
// (the thread that made the Host) and come from another, and any call made
// from inside process(), are counted as wrong.
class Host {
public:
    explicit Host(bool offerParams = true);
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    const clap_host_t* host() const { return &host_; }

    std::atomic<int> rescans{0};
    std::atomic<uint32_t> rescanFlags{0};
    std::atomic<int> wrongThreadCalls{0};

private:
    static const void* getExtension(const clap_host_t* host, const char* id);
    static void requestAny(const clap_host_t* host);
    static void rescan(const clap_host_t* host, clap_param_rescan_flags flags);
    static void clear(const clap_host_t* host, clap_id id, clap_param_clear_flags flags);
    static bool isMainThread(const clap_host_t* host);
    static bool isAudioThread(const clap_host_t* host);
    static Host& of(const clap_host_t* host) { return *static_cast<Host*>(host->host_data); }
    void note(bool mainThreadOnly);

    clap_host_t host_;
    clap_host_params_t params_;
    clap_host_thread_check_t threadCheck_;
    bool offerParams_;
    std::thread::id mainThread_;
};

// A host's list of input events: parameter values and any other event as
// raw bytes, kept in the order they are added.
class EventList {
public:
    EventList();
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;
    // A CLAP_EVENT_PARAM_VALUE event.
    void value(uint32_t time, clap_id id, double value, uint16_t spaceId = CLAP_CORE_EVENT_SPACE_ID);
    // Any event: header.size bytes from event.
    void raw(const clap_event_header_t* event);
    // The list claims `count` events whatever it holds; get() of an index
    // past those held answers the last one again (a lying host).
    void claim(uint32_t count) { claimed_ = count; }
    size_t gets() const { return gets_; }
    void clear();
    const clap_input_events_t* list() const { return &list_; }

private:
    static uint32_t size(const clap_input_events_t* list);
    static const clap_event_header_t* get(const clap_input_events_t* list, uint32_t index);
    std::vector<std::vector<uint64_t>> events_;  // 8-byte aligned storage
    clap_input_events_t list_;
    uint32_t claimed_ = 0;
    mutable size_t gets_ = 0;
};

// A host's list of output events: a copy of every parameter value event
// the plug-in pushes (any other event is taken and dropped).
class OutputEvents {
public:
    OutputEvents();
    OutputEvents(const OutputEvents&) = delete;
    OutputEvents& operator=(const OutputEvents&) = delete;
    const std::vector<clap_event_param_value_t>& values() const { return values_; }
    void clear() { values_.clear(); }
    const clap_output_events_t* list() const { return &list_; }

private:
    static bool tryPush(const clap_output_events_t* list, const clap_event_header_t* event);
    std::vector<clap_event_param_value_t> values_;
    clap_output_events_t list_;
};

// One plug-in instance over its own Host; destroyed (deactivated first when
// active) with it.
class Instance {
public:
    // Created and initialised; null when the factory refuses the ID or the
    // instance fails init().
    static std::unique_ptr<Instance> create(const char* id, bool offerParams = true);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    const clap_plugin_t* plugin() const { return plugin_; }
    Host& host() { return *host_; }
    const clap_plugin_params_t* params() const;
    const clap_plugin_state_t* state() const;
    const clap_plugin_audio_ports_t* ports() const;

    bool activate(double rate, uint32_t maxFrames = 16384);
    void deactivate();
    void reset();

    // One process() call over `channels` channels in and out (out may be
    // in), 32-bit or 64-bit; the in-events list may be null, and so may the
    // out-events list (then what the plug-in pushes is dropped).
    template <class Sample>
    clap_process_status process(Sample* const* in, Sample* const* out, uint32_t channels, uint32_t frames,
                                const EventList* events = nullptr, OutputEvents* outEvents = nullptr);

    double value(clap_id id) const;
    std::string text(clap_id id, double value) const;
    void flush(const EventList& events);

    // State through streams of at most `perCall` bytes per call.
    bool save(std::vector<uint8_t>& bytes, size_t perCall = 1 << 20);
    bool load(const std::vector<uint8_t>& bytes, size_t perCall = 1 << 20);

private:
    Instance(std::unique_ptr<Host> host, const clap_plugin_t* plugin) : host_(std::move(host)), plugin_(plugin) {}
    std::unique_ptr<Host> host_;
    const clap_plugin_t* plugin_;
    bool active_ = false;
};

// A stream that reads from bytes at most perCall at a time; failAt makes the
// read at that offset (or after it) answer -1.
struct ReadStream {
    ReadStream(const std::vector<uint8_t>& data, size_t perCall, size_t failAt = SIZE_MAX);
    clap_istream_t stream;
    const std::vector<uint8_t>& bytes;
    size_t perCall, failAt, pos = 0;
    int64_t overclaim = 0;  // added to every answer (a lying host)
};

// A stream that appends to bytes, taking at most perCall per call.
struct WriteStream {
    WriteStream(std::vector<uint8_t>& data, size_t perCall);
    clap_ostream_t stream;
    std::vector<uint8_t>& bytes;
    size_t perCall;
};

}  // namespace claphost
