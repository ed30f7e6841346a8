// The module's factory: one audio-effect class, "Korvane", that hosts
// create through IPluginFactory::createInstance.
#pragma once

#include "sdk/plugin_factory.h"

namespace korvane::vst3shell {

// Our own class ID, written as four words (byte order per platform).
inline constexpr vst3::TUID kKorvaneClassId = vst3::makeTUID(0x12661890, 0x554D116C, 0x85A32679, 0x71FAC196);

// The module's one factory object; lives as long as the library.
vst3::IPluginFactory2* pluginFactory();

}  // namespace korvane::vst3shell
