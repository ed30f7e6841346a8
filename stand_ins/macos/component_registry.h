// The system's side of components in this stand-in: what a registration
// holds, and the record behind an open instance. The functions of
// AudioComponent.h and the Component Manager's instance storage work on
// these; a host that opens a plug-in itself (factory, then Open, or the
// component entry's open selector) makes the instance record the way the
// system does.
#pragma once

#include <AudioToolbox/AudioComponent.h>

struct OpaqueAudioComponent {
    AudioComponentDescription description;
    CFStringRef name;  // retained for as long as the process runs
    UInt32 version;
    AudioComponentFactoryFunction factory;
};

struct ComponentInstanceRecord {
    AudioComponent component;
    AudioComponentPlugInInterface* plugIn;  // what the factory returned, until Close
    Handle storage;                         // what a Component Manager component keeps, from open to close
};
