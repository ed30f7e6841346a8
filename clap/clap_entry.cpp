// The library's one export, clap_entry. The module keeps no state of its
// own: init() and deinit() have nothing to set up or free, so any number of
// them in any order is harmless, and the factory is there from the load on.
#include <clap/entry.h>

#include <cstring>

#include "plugin_factory.h"

namespace {

// Any thread, never alongside another call into the module.
bool init(const char* /*pluginPath*/) { return true; }
void deinit() {}

// Any thread. The plug-in factory; null for any other.
const void* getFactory(const char* factoryId) {
    if (factoryId && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0) return &korvane::clapshell::kPluginFactory;
    return nullptr;
}

}  // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, init, deinit, getFactory};
