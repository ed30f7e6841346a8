// The library's one export: hosts call lv2_descriptor(0), (1), ... until it
// returns null.
#include <lv2/core/lv2.h>

#include "plugin_descriptors.h"

// Host's discovery thread; any thread, no state.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index < korvane::lv2::kNumPlugins ? korvane::lv2::kDescriptors[index] : nullptr;
}
