// The plug-in interface's methods over Apple's class library: the library's
// own, but GetProperty answers a parameter list with no IDs itself, since
// the library copies an empty list from a null pointer (undefined behaviour,
// which a sanitizing host stops at).
#pragma once

#include <AudioUnitSDK/AUPlugInDispatch.h>

struct KorvaneMethodLookup {
    // Host's main thread: the host looks up each selector before calling it.
    static AudioComponentMethod Lookup(SInt16 selector);
};
