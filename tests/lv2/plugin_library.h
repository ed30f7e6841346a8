// Loads the built korvane.so as a host does (dlopen, then lv2_descriptor)
// and wraps an instance's life: instantiate, connect, activate, run, cleanup.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>
#include <string>

namespace korvane::testing {

// The descriptor with this URI from the built library, or null.
const LV2_Descriptor* findDescriptor(const std::string& uri);
// lv2_descriptor(index) of the built library.
const LV2_Descriptor* descriptorAt(uint32_t index);

class PluginInstance {
public:
    PluginInstance(const LV2_Descriptor* descriptor, double sampleRate);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    void connect(uint32_t port, void* data) { descriptor_->connect_port(handle_, port, data); }
    void activate() {
        descriptor_->activate(handle_);
        active_ = true;
    }
    void run(uint32_t frames) { descriptor_->run(handle_, frames); }

private:
    const LV2_Descriptor* descriptor_;
    LV2_Handle handle_;
    bool active_ = false;
};

}  // namespace korvane::testing
