// The factory path into an audio unit: the plug-in interface a factory
// function returns, the Lookup table of the selectors a host calls, and the
// factory template a component's factory function calls.
#pragma once

#include <AudioToolbox/AUComponent.h>

#include <memory>

#include "AUBase.h"

// The memory behind one plug-in interface: the interface first (the system
// calls its functions with its address), then the unit once Open made it.
struct AUPlugInInstance {
    AudioComponentPlugInInterface mPlugInInterface;
    AUBase* (*mConstruct)(AudioComponentInstance instance);
    AUBase* mObject = nullptr;

    static AUPlugInInstance& Of(void* self) { return *static_cast<AUPlugInInstance*>(self); }

    // Host's main thread, under the process-wide open mutex. A failed Open
    // frees the plug-in instance: the system does not call Close after it.
    static OSStatus Open(void* self, AudioComponentInstance instance);
    // Host's main thread: PreDestructor, then the unit and the plug-in instance go.
    static OSStatus Close(void* self);
};

// The functions of an audio unit's selectors, or null for any other.
struct AUBaseLookup {
    static AudioComponentMethod Lookup(SInt16 selector);
};

template <class Class>
class AUBaseFactory {
public:
    // Any thread: a plug-in interface for one instance; Open makes the unit.
    // Null when there is no memory for it.
    static AudioComponentPlugInInterface* Factory(const AudioComponentDescription* /*inDesc*/) {
        AUPlugInInstance* plugIn = new (std::nothrow) AUPlugInInstance{
            {AUPlugInInstance::Open, AUPlugInInstance::Close, AUBaseLookup::Lookup, nullptr}, Construct, nullptr};
        return plugIn != nullptr ? &plugIn->mPlugInInterface : nullptr;
    }

private:
    static AUBase* Construct(AudioComponentInstance instance) { return new Class(instance); }
};
