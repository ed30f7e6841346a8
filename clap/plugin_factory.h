// The plug-in factory clap_entry hands out: "Korvane" and "Korvane Mono".
#pragma once

#include <clap/factory/plugin-factory.h>

namespace korvane::clapshell {

extern const clap_plugin_factory_t kPluginFactory;

}  // namespace korvane::clapshell
