// The two LV2 plug-ins as hosts see them: URIs, names and the port layout.
// The library and the generator of the description files both read this,
// with the controls taken from the shared control table, so what the files
// declare and what the library does cannot drift apart.
#pragma once

#include <cstdint>

#include "controls.h"
#include "gain_change.h"
#include "product_identity.h"

namespace korvane::lv2 {

struct AudioPortInfo {
    const char* symbol;
    const char* name;
    bool isInput;
    const char* designation;  // port-groups channel: "left", "right", "center"
};

struct PluginInfo {
    const char* uri;
    const char* name;
    const char* comment;
    const char* groupType;  // port-groups class of the main input and output
    uint32_t numAudioPorts;
    AudioPortInfo audio[4];
};

// Ports 0 .. kNumControls - 1 are the controls in table order; the audio
// ports follow, inputs before outputs; the gain-change output comes last, so
// that the older ports keep their indexes.
inline constexpr uint32_t kFirstAudioPort = kNumControls;
inline constexpr uint32_t gainChangePort(const PluginInfo& p) { return kFirstAudioPort + p.numAudioPorts; }

// The output control port: the gain change of the last run() in dB
// (gain_change.h), in the range the core clamps it to.
struct OutputControlInfo {
    const char* symbol;
    const char* name;
    float minValue;
    float maxValue;
};
inline constexpr OutputControlInfo kGainChangeOutput = {"gain_change", kGainChangeName, kGainChangeMinDb,
                                                        kGainChangeMaxDb};

inline constexpr PluginInfo kStereoPlugin = {
    product::kLv2Uri,
    product::kName,
    product::kDescription,
    "StereoGroup",
    4,
    {{"in_l", "Left In", true, "left"},
     {"in_r", "Right In", true, "right"},
     {"out_l", "Left Out", false, "left"},
     {"out_r", "Right Out", false, "right"}},
};

inline constexpr PluginInfo kMonoPlugin = {
    product::kLv2MonoUri,
    product::kMonoName,
    product::kMonoDescription,
    "MonoGroup",
    2,
    {{"in", "In", true, "center"}, {"out", "Out", false, "center"}},
};

inline constexpr const PluginInfo* kPlugins[] = {&kStereoPlugin, &kMonoPlugin};
inline constexpr uint32_t kNumPlugins = sizeof kPlugins / sizeof kPlugins[0];

// The product's version as LV2 counts it (the URIs carry no version).
inline constexpr int kMinorVersion = product::lv2MinorVersion(product::kVersion, product::kLv2PortRevision);
inline constexpr int kMicroVersion = product::lv2MicroVersion(product::kVersion);

inline constexpr const char* kMaintainer = product::kVendor;

}  // namespace korvane::lv2
