// The component's factory function: what the system calls, by the name the
// bundle's registration gives, to get the plug-in interface of a new
// instance (Open, Close and Lookup of each selector's function).
#pragma once

#include "korvane_mono.h"

// Host's main thread: the system calls it for every instance a host opens.
extern "C" AudioComponentPlugInInterface* KorvaneMonoFactory(const AudioComponentDescription* inDesc);
