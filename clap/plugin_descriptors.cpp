#include "plugin_descriptors.h"

#include <clap/plugin-features.h>

#include "plugin_identity.h"

namespace korvane::clapshell {
namespace {

const char* const kStereoFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_COMPRESSOR,
                                       CLAP_PLUGIN_FEATURE_DISTORTION, CLAP_PLUGIN_FEATURE_STEREO, nullptr};
const char* const kMonoFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_COMPRESSOR,
                                     CLAP_PLUGIN_FEATURE_DISTORTION, CLAP_PLUGIN_FEATURE_MONO, nullptr};

}  // namespace

const clap_plugin_descriptor_t kStereoDescriptor = {
    CLAP_VERSION_INIT, kStereoPluginId, kStereoPluginName, kVendor, "", "", "", kVersion, kDescription, kStereoFeatures,
};

const clap_plugin_descriptor_t kMonoDescriptor = {
    CLAP_VERSION_INIT, kMonoPluginId, kMonoPluginName, kVendor, "", "", "", kVersion, kDescription, kMonoFeatures,
};

}  // namespace korvane::clapshell
