// The component call: a selector and its arguments in one parameter block,
// and the per-instance storage where a component keeps its object.
#pragma once

#include <cstdint>

#include "audio_unit_types.h"
#include "mac_types.h"

enum : SInt16 {
    kComponentOpenSelect = -1,  // params[0]: the ComponentInstance being opened
    kComponentCloseSelect = -2,
    kComponentCanDoSelect = -3,  // params[0]: the selector asked about
    kComponentVersionSelect = -4,
};

inline constexpr int kComponentMaxParams = 8;

// One component call. params[i] holds argument i of the call, in the order
// of the call's declaration: integers and pointers as their value, a 32-bit
// float as its bit pattern in the low 32 bits. paramSize is the number of
// bytes of params in use; a component reads no argument beyond it.
struct ComponentParameters {
    UInt8 flags;
    UInt8 paramSize;
    SInt16 what;
    UInt32 padding;
    intptr_t params[kComponentMaxParams];
};

// The host's record of one open component instance.
struct ComponentInstanceRecord {
    Handle storage;                         // set by the component when it opens
    AudioComponentDescription description;  // what the host opened it as
};
typedef ComponentInstanceRecord* ComponentInstance;
typedef ComponentInstance AudioComponentInstance;
typedef AudioComponentInstance AudioUnit;

void SetComponentInstanceStorage(ComponentInstance instance, Handle storage);
Handle GetComponentInstanceStorage(ComponentInstance instance);

// Argument i of a call as an integer, or throws paramErr when the block's
// stated size does not hold it.
inline intptr_t componentArgument(const ComponentParameters& call, int i) {
    const bool held =
        i >= 0 && i < kComponentMaxParams && static_cast<unsigned>(i + 1) * sizeof(intptr_t) <= call.paramSize;
    if (!held) throw static_cast<OSStatus>(paramErr);
    return call.params[i];
}

template <class T>
T* componentPointerArgument(const ComponentParameters& call, int i) {
    return reinterpret_cast<T*>(componentArgument(call, i));
}

inline UInt32 componentUInt32Argument(const ComponentParameters& call, int i) {
    return static_cast<UInt32>(static_cast<uintptr_t>(componentArgument(call, i)));
}

Float32 componentFloat32Argument(const ComponentParameters& call, int i);
