// The four control ports of an instance: where the host keeps each value,
// and the one read per run() that turns them into a ControlSet; and the
// output control port the instance writes the gain change to.
#pragma once

#include <cstdint>

#include "controls.h"

namespace korvane::lv2 {

class ControlPorts {
public:
    // Until the host connects a port, it reads as the table's default.
    ControlPorts() {
        for (int i = 0; i < kNumControls; ++i) ports_[i] = &kControls[i].defaultValue;
    }

    // A null location (a host disconnecting) falls back to the default.
    void connect(uint32_t index, const void* data) {
        if (index >= static_cast<uint32_t>(kNumControls)) return;
        ports_[index] = data ? static_cast<const float*>(data) : &kControls[index].defaultValue;
    }

    // Each port read once; values outside 0..1 are used as they stand.
    ControlSet read() const {
        ControlSet set{};
        for (int i = 0; i < kNumControls; ++i) setControlValue(set, i, *ports_[i]);
        return set;
    }

private:
    const float* ports_[kNumControls];
};

class OutputPort {
public:
    // A null location (a host disconnecting) is written no more.
    void connect(void* data) { location_ = static_cast<float*>(data); }
    void write(float value) const {
        if (location_) *location_ = value;
    }

private:
    float* location_ = nullptr;
};

}  // namespace korvane::lv2
