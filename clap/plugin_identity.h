// Who the CLAP plug-ins say they are: the IDs hosts store in their sessions
// (never to change), the names, the vendor and version the other formats
// give, and the features hosts file them under.
#pragma once

namespace korvane::clapshell {

inline constexpr const char kStereoPluginId[] = "com.mossgate.korvane";
inline constexpr const char kMonoPluginId[] = "com.mossgate.korvane-mono";
inline constexpr const char kStereoPluginName[] = "Korvane";
inline constexpr const char kMonoPluginName[] = "Korvane Mono";
inline constexpr const char kVendor[] = "mossgate";
inline constexpr const char kVersion[] = KORVANE_VERSION_TEXT;  // the project's version, 1.0.0
inline constexpr const char kDescription[] = "Level-dependent gain with a soft saturator";

}  // namespace korvane::clapshell
