#include "vst_host.h"

#include <dlfcn.h>

#include <cstring>

#include "product_identity.h"

namespace korvane {
namespace {

// Levels a plug-in may ask for through audioMasterGetCurrentProcessLevel.
constexpr VstIntPtr kProcessLevelOffline = 4;

struct HostContext {
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
};

// The context of the instance being created, for callbacks that arrive
// before the entry has returned the AEffect record.
HostContext gLoadingContext;

HostContext& contextOf(AEffect* effect) {
    if (effect != nullptr && effect->user != nullptr) return *static_cast<HostContext*>(effect->user);
    return gLoadingContext;
}

// A plug-in's buffer for the host's vendor and product strings holds 64
// bytes, the terminator included: at most that many are written.
void copyHostString(void* ptr, const char* text, size_t bufferBytes) {
    if (ptr == nullptr) return;
    char* out = static_cast<char*>(ptr);
    std::strncpy(out, text, bufferBytes - 1);
    out[bufferBytes - 1] = '\0';
}

// Called by the plug-in, from the thread that called into it (the tool's
// only thread). Unknown requests are answered 0, "not supported".
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/, void* ptr,
                                   float /*opt*/) {
    switch (opcode) {
        case audioMasterVersion: return 2400;
        case audioMasterGetSampleRate: return static_cast<VstIntPtr>(contextOf(effect).sampleRate);
        case audioMasterGetBlockSize: return contextOf(effect).blockSize;
        case audioMasterGetCurrentProcessLevel: return kProcessLevelOffline;
        case audioMasterGetVendorString: copyHostString(ptr, "Korvane project", kVstMaxVendorStrLen); return 1;
        case audioMasterGetProductString: copyHostString(ptr, "korvane-render", kVstMaxProductStrLen); return 1;
        case audioMasterGetVendorVersion: return product::vstVendorVersion(product::kVersion);
        default: return 0;  // automation, idle, time info, canDo and the rest
    }
}

}  // namespace

VstHost::~VstHost() {
    close();
    if (library_ != nullptr) dlclose(library_);
}

bool VstHost::load(const std::string& path, std::string& error) {
    // RTLD_LOCAL keeps the plug-in's symbols away from the tool and from
    // other plug-ins; RTLD_NOW reports missing symbols here, not mid-render.
    // A bare file name would make dlopen search the library path; the user
    // means the file in the current folder.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    library_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* why = dlerror();
        error = path + ": cannot load the library: " + (why != nullptr ? why : "unknown reason");
        return false;
    }
    void* entry = dlsym(library_, "VSTPluginMain");
    if (entry == nullptr) entry = dlsym(library_, "main");
    if (entry == nullptr) {
        error = path + ": not a VST 2.4 plug-in: exports neither VSTPluginMain nor main";
        return false;
    }
    VstPluginMainProc pluginMain;
    static_assert(sizeof pluginMain == sizeof entry, "function and object pointers differ in size");
    std::memcpy(&pluginMain, &entry, sizeof pluginMain);

    gLoadingContext = HostContext{};
    AEffect* effect = pluginMain(hostCallback);
    if (effect == nullptr) {
        error = path + ": the plug-in's entry returned no instance";
        return false;
    }
    if (effect->magic != kEffectMagic) {
        error = path + ": not a VST 2.4 plug-in: the entry's record has the wrong magic number";
        return false;  // not ours to close: its dispatcher cannot be trusted
    }
    effect_ = effect;
    effect_->user = new HostContext(gLoadingContext);
    return true;
}

VstIntPtr VstHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void VstHost::open(float sampleRate, int32_t blockSize, bool useDouble) {
    HostContext& context = *static_cast<HostContext*>(effect_->user);
    context.sampleRate = sampleRate;
    context.blockSize = blockSize;
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effSetProcessPrecision, 0, useDouble ? 1 : 0);  // 1: 64-bit, 0: 32-bit
    dispatch(effMainsChanged, 0, 1);
    resumed_ = true;
}

void VstHost::setParameter(int32_t index, float value) { effect_->setParameter(effect_, index, value); }

float VstHost::getParameter(int32_t index) { return effect_->getParameter(effect_, index); }

// Texts are read into buffers far larger than the VST limits, for
// plug-ins that write past them.
std::string VstHost::parameterName(int32_t index) {
    char text[256] = {};
    dispatch(effGetParamName, index, 0, text);
    text[sizeof text - 1] = '\0';
    return text;
}

std::string VstHost::parameterDisplay(int32_t index) {
    char text[256] = {};
    dispatch(effGetParamDisplay, index, 0, text);
    text[sizeof text - 1] = '\0';
    return text;
}

std::string VstHost::effectName() {
    char text[256] = {};
    dispatch(effGetEffectName, 0, 0, text);
    text[sizeof text - 1] = '\0';
    return text;
}

void VstHost::setChunk(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> copy = data;  // the plug-in gets a buffer it may not keep
    dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data());
}

bool VstHost::getChunk(size_t maxBytes, std::vector<uint8_t>& data, std::string& error) {
    void* chunk = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, 0, 0, &chunk);
    data.clear();
    if (chunk == nullptr || size <= 0) {
        error = "the plug-in gave no saved state";
        return false;
    }
    // The size cannot be checked against the plug-in's buffer; an absurd
    // one is refused rather than read.
    if (static_cast<size_t>(size) > maxBytes) {
        error = "the plug-in's saved state claims " + std::to_string(size) + " bytes, more than the " +
                std::to_string(maxBytes) + " it may have";
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(chunk);
    data.assign(bytes, bytes + size);
    return true;
}

void VstHost::process(float** inputs, float** outputs, int32_t frames) {
    effect_->processReplacing(effect_, inputs, outputs, frames);
}

void VstHost::process(double** inputs, double** outputs, int32_t frames) {
    effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
}

void VstHost::close() {
    if (effect_ == nullptr) return;
    if (resumed_) dispatch(effMainsChanged, 0, 0);
    resumed_ = false;
    HostContext* context = static_cast<HostContext*>(effect_->user);
    dispatch(effClose);
    delete context;
    effect_ = nullptr;
}

}  // namespace korvane
