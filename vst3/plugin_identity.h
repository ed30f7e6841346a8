// Who the plug-in says it is to a VST3 host: the VST 2.4 plug-in's effect
// name and vendor, its vendor version 1000 as the text 1.0.0, and the
// category hosts file it under.
#pragma once

namespace korvane::vst3shell {

inline constexpr const char kEffectName[] = "Korvane";
inline constexpr const char kVendor[] = "mossgate";
inline constexpr const char kVersion[] = KORVANE_VERSION_TEXT;  // the project's version, 1.0.0
inline constexpr const char kSubCategories[] = "Fx|Dynamics";
// The interface generation the module is written against.
inline constexpr const char kInterfaceVersion[] = "VST 3.7";

}  // namespace korvane::vst3shell
