// A library with the VST 2.4 entry whose entry never creates an instance,
// as a plug-in does when it cannot run in the host.
#include "aeffect.h"

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback) { return nullptr; }
