// The descriptor records of the two plug-ins, listed in the order of
// kPlugins (plugin_description.h), which is the order lv2_descriptor hands
// them out in; each record's URI is that of its entry there.
#pragma once

#include <lv2/core/lv2.h>

#include <iterator>

#include "plugin_description.h"

namespace korvane::lv2 {

extern const LV2_Descriptor kStereoDescriptor;
extern const LV2_Descriptor kMonoDescriptor;

inline constexpr const LV2_Descriptor* kDescriptors[] = {&kStereoDescriptor, &kMonoDescriptor};
static_assert(std::size(kDescriptors) == kNumPlugins, "one descriptor per plug-in description");

}  // namespace korvane::lv2
