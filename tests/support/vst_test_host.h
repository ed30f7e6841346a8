// A minimal VST 2.4 host for tests: loads the built plug-in library the way
// a DAW does (dlopen / LoadLibrary, the exported entry with a host callback)
// and from then on talks to an instance only through its AEffect record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/aeffect.h"

namespace vsthost {

// The host callback's answers and what it was asked (single-threaded use).
struct HostState {
    VstIntPtr versionAnswer = 2400;
    std::vector<VstInt32> opcodesSeen;
};
HostState& hostState();

// Answers audioMasterVersion with hostState().versionAnswer, 0 to the rest.
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt);

// The plug-in library, loaded once per process from the path the build
// passes in (or the environment's KORVANE_VST_PATH); stays loaded until exit.
class PluginLibrary {
public:
    static PluginLibrary& instance();
    // Null when the library does not export the name.
    VstPluginMainProc entry(const char* name) const;
    const std::string& path() const { return path_; }

private:
    PluginLibrary();
    std::string path_;
    void* handle_ = nullptr;
};

// One plug-in instance; closed by effClose when destroyed.
class Plugin {
public:
    // Null when the entry returns null.
    static std::unique_ptr<Plugin> open(const char* entryName = "VSTPluginMain",
                                        audioMasterCallback callback = hostCallback);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    AEffect& effect() { return *effect_; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    void setParameter(VstInt32 index, float value) { effect_->setParameter(effect_, index, value); }
    float getParameter(VstInt32 index) { return effect_->getParameter(effect_, index); }
    void process(float** inputs, float** outputs, VstInt32 frames) {
        effect_->processReplacing(effect_, inputs, outputs, frames);
    }
    void process(double** inputs, double** outputs, VstInt32 frames) {
        effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
    }

    // Calls a text opcode on a buffer pre-filled with a marker byte; returns
    // the bytes the plug-in wrote (everything before the untouched tail).
    std::string textCall(VstInt32 opcode, VstInt32 index = 0);
    // effGetChunk: the chunk's bytes (empty when the answer is 0).
    std::vector<unsigned char> getChunk(bool preset = false);
    VstIntPtr setChunk(const void* data, VstIntPtr byteSize, bool preset = false);
    // Closes now (effClose), returning its answer; the destructor then does nothing.
    VstIntPtr close();

private:
    explicit Plugin(AEffect* effect) : effect_(effect) {}
    AEffect* effect_;
};

// The text a bounded copy leaves: the text, zero-filled to `bytes` bytes.
inline std::string padded(const std::string& text, size_t bytes) {
    std::string s = text;
    s.resize(bytes, '\0');
    return s;
}

}  // namespace vsthost
