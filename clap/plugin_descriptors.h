// The two plug-ins the factory offers, "Korvane" (stereo) first, then
// "Korvane Mono": their descriptors, and (stereo_plugin.cpp,
// mono_plugin.cpp) their instances' creation.
#pragma once

#include <clap/host.h>
#include <clap/plugin.h>

namespace korvane::clapshell {

extern const clap_plugin_descriptor_t kStereoDescriptor;
extern const clap_plugin_descriptor_t kMonoDescriptor;

// Main thread (the factory's create_plugin). Null when memory runs out.
const clap_plugin_t* createStereoPlugin(const clap_host_t* host);
const clap_plugin_t* createMonoPlugin(const clap_host_t* host);

}  // namespace korvane::clapshell
