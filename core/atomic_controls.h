// The control values of a plug-in instance whose host may write them from
// any thread while audio runs: one lock-free atomic float per row of the
// control table, indexed by the table. The audio thread reads each value once
// per processing call (read()); every access is relaxed, as each value is a
// float of its own and no other data hangs on it.
#pragma once

#include <atomic>

#include "controls.h"

namespace korvane {

static_assert(std::atomic<float>::is_always_lock_free, "controls must be lock-free on the audio thread");

class AtomicControls {
public:
    // The table's defaults.
    AtomicControls() {
        for (int i = 0; i < kNumControls; ++i) values_[i].store(kControls[i].defaultValue, std::memory_order_relaxed);
    }
    AtomicControls(const AtomicControls&) = delete;
    AtomicControls& operator=(const AtomicControls&) = delete;

    // Any thread. index must be a control index (isControlIndex).
    float load(int index) const { return values_[index].load(std::memory_order_relaxed); }
    void store(int index, float value) { values_[index].store(value, std::memory_order_relaxed); }

    // Audio thread: each value read once, in table order.
    ControlSet read() const {
        ControlSet set{};
        for (int i = 0; i < kNumControls; ++i) setControlValue(set, i, load(i));
        return set;
    }

    // Any thread: each value stored in table order. A processing call that
    // starts meanwhile may see some values old and some new.
    void write(const ControlSet& set) {
        for (int i = 0; i < kNumControls; ++i) store(i, controlValue(set, i));
    }

private:
    std::atomic<float> values_[kNumControls];
};

}  // namespace korvane
