/*
 * Gives tests access to the plug-in library: PluginLibrary loads it and looks up entries, and
 * Plugin wraps the AEffect an entry returns. The first Plugin::open triggers the load, then hands
 * the callback to the entry, so the plug-in can call the host before open returns. hostCallback
 * records each opcode in a single HostState that all instances share and that nothing here clears.
 */
#include "vst_test_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shared_library.h"

namespace vsthost {

HostState& hostState() {
    static HostState state;
    return state;
}

VstIntPtr VSTCALLBACK hostCallback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/,
                                   void* /*ptr*/, float /*opt*/) {
    HostState& state = hostState();
    state.opcodesSeen.push_back(opcode);
    return opcode == audioMasterVersion ? state.versionAnswer : 0;
}

PluginLibrary& PluginLibrary::instance() {
    static PluginLibrary library;
    return library;
}

// The build's library, or the copy that KORVANE_VST_PATH names (the
// packaging tests run these suites on the installed one).
PluginLibrary::PluginLibrary() {
    const char* copy = std::getenv("KORVANE_VST_PATH");
    // A variable that is set but empty counts as unset. Failing to load aborts, so instance()
    // never yields a library without a handle.
    path_ = copy && *copy ? copy : KORVANE_VST_PATH;
    handle_ = korvane::testing::loadSharedLibrary(path_);
    if (!handle_) {
        std::fprintf(stderr, "cannot load %s\n", path_.c_str());
        std::abort();
    }
}

VstPluginMainProc PluginLibrary::entry(const char* name) const {
    return reinterpret_cast<VstPluginMainProc>(korvane::testing::sharedLibrarySymbol(handle_, name));
}

std::unique_ptr<Plugin> Plugin::open(const char* entryName, audioMasterCallback callback) {
    VstPluginMainProc entry = PluginLibrary::instance().entry(entryName);
    if (!entry) return nullptr;
    AEffect* effect = entry(callback);
    if (!effect) return nullptr;
    return std::unique_ptr<Plugin>(new Plugin(effect));
}

Plugin::~Plugin() { close(); }

// effClose lets the plug-in free its AEffect, so the pointer is dropped at once. A second call
// returns 0 without reaching the plug-in; the other calls need an open instance.
VstIntPtr Plugin::close() {
    if (!effect_) return 0;
    const VstIntPtr answer = effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
    effect_ = nullptr;
    return answer;
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string Plugin::textCall(VstInt32 opcode, VstInt32 index) {
    constexpr unsigned char kMarker = 0xA5;
    char buffer[256];
    std::memset(buffer, kMarker, sizeof buffer);
    dispatch(opcode, index, 0, buffer);
    // Scans back over untouched markers: "Gain" with its terminator returns 5 bytes, the zero
    // included. Written bytes equal to the marker at the very end would count as untouched.
    size_t written = sizeof buffer;
    while (written > 0 && static_cast<unsigned char>(buffer[written - 1]) == kMarker) --written;
    return std::string(buffer, written);
}

std::vector<unsigned char> Plugin::getChunk(bool preset) {
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    if (size <= 0 || !data) return {};
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Copied because the memory belongs to the plug-in, which may reuse it on a later call.
    return std::vector<unsigned char>(bytes, bytes + size);
}

VstIntPtr Plugin::setChunk(const void* data, VstIntPtr byteSize, bool preset) {
    return dispatch(effSetChunk, preset ? 1 : 0, byteSize, const_cast<void*>(data));
}

}  // namespace vsthost
