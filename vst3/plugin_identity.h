// Who the plug-in says it is to a VST3 host: the product identity's name,
// vendor, version text and VST3 category, and the interface generation the
// module is written against.
#pragma once

#include "product_identity.h"

namespace korvane::vst3shell {

inline constexpr const char* kEffectName = product::kName;
inline constexpr const char* kVendor = product::kVendor;
inline constexpr const char* kVersion = product::kVersionText;
inline constexpr const char* kSubCategories = product::kVst3SubCategories;
// The interface generation the module is written against.
inline constexpr const char kInterfaceVersion[] = "VST 3.7";

}  // namespace korvane::vst3shell
