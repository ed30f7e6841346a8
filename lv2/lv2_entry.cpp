// The library's one export: hosts call lv2_descriptor(0), (1), ... until it
// returns null.
#include <lv2/core/lv2.h>

#include "plugin_descriptors.h"

// Host's discovery thread; any thread, no state.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    switch (index) {
        case 0: return &korvane::lv2::kStereoDescriptor;
        case 1: return &korvane::lv2::kMonoDescriptor;
        default: return nullptr;
    }
}
