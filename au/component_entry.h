// The component's one exported function: every call a host makes on the
// unit arrives here as a selector and its parameter block.
#pragma once

#include "korvane_mono.h"

// Any host thread: open, close, initialise and properties on the main
// thread; render and parameter calls on the render thread.
extern "C" ComponentResult KorvaneMonoEntry(ComponentParameters* params, KorvaneMono* obj);
