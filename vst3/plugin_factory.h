// The module's factory: one audio-effect class, "Korvane", that hosts
// create through IPluginFactory::createInstance.
#pragma once

#include "product_identity.h"
#include "sdk/plugin_factory.h"

namespace korvane::vst3shell {

// The product's class ID, from its four words (byte order per platform).
inline constexpr vst3::TUID kKorvaneClassId = vst3::makeTUID(product::kVst3ClassId[0], product::kVst3ClassId[1],
                                                             product::kVst3ClassId[2], product::kVst3ClassId[3]);

// The module's one factory object; lives as long as the library.
vst3::IPluginFactory2* pluginFactory();

}  // namespace korvane::vst3shell
