/*
 * Finds the library's descriptor function once, on first use, and reaches each descriptor through
 * it; an instance then makes its calls through the descriptor it was built from.
 */
#include "plugin_library.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>

namespace korvane::testing {
namespace {

// A throw leaves the static unset, so the next call tries the load again.
LV2_Descriptor_Function entry() {
    static LV2_Descriptor_Function function = [] {
        void* library = dlopen(KORVANE_LV2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        auto f = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
        if (!f) throw std::runtime_error("no lv2_descriptor in " KORVANE_LV2_LIBRARY);
        return f;
    }();
    return function;
}

}  // namespace

const LV2_Descriptor* descriptorAt(uint32_t index) { return entry()(index); }

const LV2_Descriptor* findDescriptor(const std::string& uri) {
    for (uint32_t i = 0;; ++i) {
        const LV2_Descriptor* d = descriptorAt(i);
        if (!d) return nullptr;
        if (uri == d->URI) return d;
    }
}

// The descriptor is dereferenced here, so it must not be null. A failed instantiate leaves a null
// handle, which the destructor skips.
PluginInstance::PluginInstance(const LV2_Descriptor* descriptor, double sampleRate)
    : descriptor_(descriptor), handle_(descriptor->instantiate(descriptor, sampleRate, "/nonexistent", nullptr)) {}

PluginInstance::~PluginInstance() {
    if (handle_) {
        // Only an activated instance is deactivated, and cleanup comes last because it ends the
        // handle's life.
        if (active_) descriptor_->deactivate(handle_);
        descriptor_->cleanup(handle_);
    }
}

}  // namespace korvane::testing
