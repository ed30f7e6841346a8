/*
 * Plays the host's side of CLAP for the tests and the fuzz target. Module loads the library once
 * and keeps its factory; Instance::create makes a Host, has the factory build a plug-in on it and
 * initialises it, and the Instance then drives that plug-in until it destroys it. Event lists and
 * streams are C structs whose ctx points back at the C++ object, so static callbacks can reach its
 * state. Instance::process sets a thread-local flag around the plug-in's call, and Host counts
 * callbacks made while it is set or from the wrong thread.
 */
#include "clap_test_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shared_library.h"

namespace claphost {

// Loads on first use. A test that counts allocations calls this beforehand, so that the load is
// not part of its count.
Module& Module::instance() {
    static Module module;
    return module;
}

// The build's library, or the copy KORVANE_CLAP_PATH names (the installed
// or packaged file). A library that cannot be loaded ends the run: every
// test needs it.
Module::Module() {
    const char* copy = std::getenv("KORVANE_CLAP_PATH");
    // A variable that is set but empty counts as unset. The quoted name is the environment
    // variable; the bare one is the build's macro holding the default path.
    path_ = copy && *copy ? copy : KORVANE_CLAP_PATH;
    void* library = korvane::testing::loadSharedLibrary(path_);
    if (library)
        entry_ = static_cast<const clap_plugin_entry_t*>(korvane::testing::sharedLibrarySymbol(library, "clap_entry"));
    // entry_ stays null when either the load or the symbol lookup failed. init must succeed before
    // get_factory may be called.
    if (!entry_ || !entry_->init || !entry_->init(path_.c_str())) {
        std::fprintf(stderr, "cannot load %s through clap_entry\n", path_.c_str());
        std::exit(1);
    }
    factory_ = static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (!factory_) {
        std::fprintf(stderr, "%s offers no plug-in factory\n", path_.c_str());
        std::exit(1);
    }
}

// The constructing thread becomes the main thread that later calls are measured against.
Host::Host(bool offerParams) : offerParams_(offerParams), mainThread_(std::this_thread::get_id()) {
    // The three requestAny entries answer request_restart, request_process and request_callback:
    // each is checked for its thread and otherwise ignored.
    host_ = {CLAP_VERSION_INIT, this,       "Korvane test host", "mossgate", "", "1.0",
             getExtension,      requestAny, requestAny,          requestAny};
    params_ = {rescan, clear, requestAny};
    threadCheck_ = {isMainThread, isAudioThread};
}

namespace {
// Set on a thread while it runs a plug-in's process().
thread_local bool insideProcess = false;
}  // namespace

// A rescan from a second thread counts, a request from there does not; during process() either one
// counts, even on the main thread.
void Host::note(bool mainThreadOnly) {
    if (insideProcess || (mainThreadOnly && std::this_thread::get_id() != mainThread_)) ++wrongThreadCalls;
}

const void* Host::getExtension(const clap_host_t* host, const char* id) {
    Host& self = of(host);
    self.note(false);
    if (!id) return nullptr;
    // With offerParams_ false the plug-in meets a host that lacks the parameter extension.
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return self.offerParams_ ? &self.params_ : nullptr;
    if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return &self.threadCheck_;
    return nullptr;
}

void Host::requestAny(const clap_host_t* host) { of(host).note(false); }

void Host::rescan(const clap_host_t* host, clap_param_rescan_flags flags) {
    Host& self = of(host);
    self.note(true);
    ++self.rescans;
    // Keeps the flags of the latest call only, not a union over all calls.
    self.rescanFlags = flags;
}

void Host::clear(const clap_host_t* host, clap_id, clap_param_clear_flags) { of(host).note(true); }

bool Host::isMainThread(const clap_host_t* host) { return std::this_thread::get_id() == of(host).mainThread_; }
bool Host::isAudioThread(const clap_host_t* host) { return !isMainThread(host); }

EventList::EventList() { list_ = {this, size, get}; }

// The -1 fields are CLAP's wildcards: the value is for no particular note, port, channel or key. A
// spaceId other than 0 puts the event outside the core space.
void EventList::value(uint32_t time, clap_id id, double value, uint16_t spaceId) {
    clap_event_param_value_t event{};
    event.header = {sizeof event, time, spaceId, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    raw(&event.header);
}

void EventList::raw(const clap_event_header_t* event) {
    // Words of 64 bits keep the copied event aligned for its double and pointer fields. Size 20
    // takes (20 + 7) / 8 = 3 words; size 5 is raised to the header's 16 and takes 2, the rest
    // staying zero. The caller must have event->size readable bytes.
    std::vector<uint64_t> storage((std::max<size_t>(event->size, sizeof *event) + 7) / 8);
    std::memcpy(storage.data(), event, event->size);
    events_.push_back(std::move(storage));
}

void EventList::clear() {
    events_.clear();
    claimed_ = 0;
    gets_ = 0;
}

uint32_t EventList::size(const clap_input_events_t* list) {
    const EventList& self = *static_cast<const EventList*>(list->ctx);
    // Zero means no claim, so the true count is reported.
    return self.claimed_ ? self.claimed_ : static_cast<uint32_t>(self.events_.size());
}

const clap_event_header_t* EventList::get(const clap_input_events_t* list, uint32_t index) {
    const EventList& self = *static_cast<const EventList*>(list->ctx);
    // Counts refused requests too; the fuzz target bounds this number per block.
    ++self.gets_;
    if (self.events_.empty() || index >= size(list)) return nullptr;
    // With 3 events held and 10 claimed, index 7 gives the last event again and index 10 gives
    // null.
    const size_t i = std::min<size_t>(index, self.events_.size() - 1);
    return reinterpret_cast<const clap_event_header_t*>(self.events_[i].data());
}

std::unique_ptr<Instance> Instance::create(const char* id, bool offerParams) {
    auto host = std::make_unique<Host>(offerParams);
    const clap_plugin_t* plugin =
        Module::instance().factory()->create_plugin(Module::instance().factory(), host->host(), id);
    if (!plugin) return nullptr;
    if (!plugin->init(plugin)) {
        // A plug-in whose init failed must still be destroyed, and while its host exists.
        plugin->destroy(plugin);
        return nullptr;
    }
    // Only ownership of the Host moves, not the Host, so the pointer the plug-in was given stays
    // valid.
    return std::unique_ptr<Instance>(new Instance(std::move(host), plugin));
}

Instance::~Instance() {
    deactivate();
    plugin_->destroy(plugin_);
}

// Asked anew each time. value(), text() and flush() use the result directly, so they need a
// plug-in that offers the extension.
const clap_plugin_params_t* Instance::params() const {
    return static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
}
const clap_plugin_state_t* Instance::state() const {
    return static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
}
const clap_plugin_audio_ports_t* Instance::ports() const {
    return static_cast<const clap_plugin_audio_ports_t*>(plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS));
}

bool Instance::activate(double rate, uint32_t maxFrames) {
    // CLAP forbids activating twice, so a new rate first ends the current activation.
    deactivate();
    active_ = plugin_->activate(plugin_, rate, 1, maxFrames);
    if (active_) plugin_->start_processing(plugin_);
    return active_;
}

void Instance::deactivate() {
    // Makes repeated calls harmless, so activate() and the destructor can call this in any state.
    if (!active_) return;
    plugin_->stop_processing(plugin_);
    plugin_->deactivate(plugin_);
    active_ = false;
}

void Instance::reset() { plugin_->reset(plugin_); }

namespace {
const clap_output_events_t* discardingOutput() {
    static const clap_output_events_t out = {
        nullptr, [](const clap_output_events_t*, const clap_event_header_t*) { return true; }};
    return &out;
}
}  // namespace

OutputEvents::OutputEvents() : list_{this, tryPush} {}

bool OutputEvents::tryPush(const clap_output_events_t* list, const clap_event_header_t* event) {
    auto& self = *static_cast<OutputEvents*>(list->ctx);
    // Other events are accepted but not kept. The size test comes before the copy, which reads a
    // whole value event.
    if (event && event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_PARAM_VALUE &&
        event->size >= sizeof(clap_event_param_value_t)) {
        clap_event_param_value_t value;
        std::memcpy(&value, event, sizeof value);
        self.values_.push_back(value);
    }
    return true;
}

template <class Sample>
clap_process_status Instance::process(Sample* const* in, Sample* const* out, uint32_t channels, uint32_t frames,
                                      const EventList* events, OutputEvents* outEvents) {
    static const EventList empty;
    clap_audio_buffer_t inBus{}, outBus{};
    inBus.channel_count = outBus.channel_count = channels;
    outBus.constant_mask = ~0ull;
    // Only the pointer for the sample size in use is set; the other stays null, which tells the
    // plug-in the format.
    if constexpr (sizeof(Sample) == sizeof(float)) {
        inBus.data32 = const_cast<float**>(in);
        outBus.data32 = const_cast<float**>(out);
    } else {
        inBus.data64 = const_cast<double**>(in);
        outBus.data64 = const_cast<double**>(out);
    }
    clap_process_t call{};
    // -1 is CLAP's mark for a steady time that is not available.
    call.steady_time = -1;
    call.frames_count = frames;
    call.audio_inputs = &inBus;
    call.audio_outputs = &outBus;
    call.audio_inputs_count = 1;
    call.audio_outputs_count = 1;
    call.in_events = (events ? events : &empty)->list();
    call.out_events = outEvents ? outEvents->list() : discardingOutput();
    // Set for just this call and this thread. active_ is not consulted, so a call before
    // activate() reaches the plug-in as well.
    insideProcess = true;
    const clap_process_status status = plugin_->process(plugin_, &call);
    insideProcess = false;
    return status;
}
// The template's body is only here, so other files can link to just these two sample types.
template clap_process_status Instance::process<float>(float* const*, float* const*, uint32_t, uint32_t,
                                                      const EventList*, OutputEvents*);
template clap_process_status Instance::process<double>(double* const*, double* const*, uint32_t, uint32_t,
                                                       const EventList*, OutputEvents*);

double Instance::value(clap_id id) const {
    double v = -1.0;
    return params()->get_value(plugin_, id, &v) ? v : -1.0;
}

std::string Instance::text(clap_id id, double value) const {
    char buffer[256];
    // The filler exposes a missing terminator: the text then comes back with a tail of # up to 256
    // characters.
    std::memset(buffer, '#', sizeof buffer);
    if (!params()->value_to_text(plugin_, id, value, buffer, sizeof buffer)) return "(refused)";
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

void Instance::flush(const EventList& events) { params()->flush(plugin_, events.list(), discardingOutput()); }

bool Instance::save(std::vector<uint8_t>& bytes, size_t perCall) {
    // Old content goes first, so after a failed save bytes holds just what was written before the
    // failure.
    bytes.clear();
    WriteStream stream(bytes, perCall);
    return state()->save(plugin_, &stream.stream);
}

bool Instance::load(const std::vector<uint8_t>& bytes, size_t perCall) {
    ReadStream stream(bytes, perCall);
    return state()->load(plugin_, &stream.stream);
}

ReadStream::ReadStream(const std::vector<uint8_t>& data, size_t chunk, size_t failOffset)
    : bytes(data), perCall(chunk), failAt(failOffset) {
    stream = {this, [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
                  auto& self = *static_cast<ReadStream*>(s->ctx);
                  // Tested only when a call starts: with failAt 10 and perCall 8, reads from 0 and
                  // 8 succeed and the one at 16 fails.
                  if (self.pos >= self.failAt) return -1;
                  const size_t n = std::min({static_cast<size_t>(size), self.perCall, self.bytes.size() - self.pos});
                  if (n) std::memcpy(buffer, self.bytes.data() + self.pos, n);
                  self.pos += n;
                  // overclaim falsifies only calls that gave data, so the end still reads as 0: 4
                  // bytes with overclaim 3 report 7.
                  return static_cast<int64_t>(n) + (n ? self.overclaim : 0);
              }};
}

WriteStream::WriteStream(std::vector<uint8_t>& data, size_t chunk) : bytes(data), perCall(chunk) {
    stream = {this, [](const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
                  auto& self = *static_cast<WriteStream*>(s->ctx);
                  // Taking fewer bytes than offered makes the plug-in call again: at 5 per call,
                  // 16 bytes go as 5, 5, 5 and 1.
                  const size_t n = std::min(static_cast<size_t>(size), self.perCall);
                  const auto* p = static_cast<const uint8_t*>(buffer);
                  if (n) self.bytes.insert(self.bytes.end(), p, p + n);
                  return static_cast<int64_t>(n);
              }};
}

}  // namespace claphost
