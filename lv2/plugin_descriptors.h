// The descriptor records of the two plug-ins, in the order lv2_descriptor
// hands them out.
#pragma once

#include <lv2/core/lv2.h>

namespace korvane::lv2 {

extern const LV2_Descriptor kStereoDescriptor;
extern const LV2_Descriptor kMonoDescriptor;

}  // namespace korvane::lv2
