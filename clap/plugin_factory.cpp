#include "plugin_factory.h"

#include <cstring>

#include "plugin_descriptors.h"

namespace korvane::clapshell {
namespace {

struct Offer {
    const clap_plugin_descriptor_t* descriptor;
    const clap_plugin_t* (*create)(const clap_host_t* host);
};
const Offer kOffers[] = {{&kStereoDescriptor, createStereoPlugin}, {&kMonoDescriptor, createMonoPlugin}};
constexpr uint32_t kOfferCount = sizeof kOffers / sizeof kOffers[0];

// Any thread, for the two below.
uint32_t pluginCount(const clap_plugin_factory_t*) { return kOfferCount; }

const clap_plugin_descriptor_t* pluginDescriptor(const clap_plugin_factory_t*, uint32_t index) {
    return index < kOfferCount ? kOffers[index].descriptor : nullptr;
}

// Main thread. A new instance of the plug-in whose ID is exactly pluginId,
// for a host of a compatible CLAP version; null otherwise.
const clap_plugin_t* createPlugin(const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) {
    if (!host || !pluginId || !clap_version_is_compatible(host->clap_version)) return nullptr;
    for (const Offer& offer : kOffers)
        if (std::strcmp(pluginId, offer.descriptor->id) == 0) return offer.create(host);
    return nullptr;
}

}  // namespace

const clap_plugin_factory_t kPluginFactory = {pluginCount, pluginDescriptor, createPlugin};

}  // namespace korvane::clapshell
