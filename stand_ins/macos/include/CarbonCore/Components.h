// The Component Manager, as far as a component built on the Component
// Manager era class library meets it: every call reaches the component's
// one entry function as a selector and its arguments in a parameter block,
// and the component keeps its object in the instance's storage. Units opened
// through their factory function never call it.
#pragma once

#include <MacTypes.h>

#include <cstdint>

typedef SInt32 ComponentResult;  // the status of a component call

// An open instance: the same record as an AudioComponentInstance.
typedef struct ComponentInstanceRecord* ComponentInstance;

enum : SInt16 {
    kComponentOpenSelect = -1,  // params[0]: the ComponentInstance being opened
    kComponentCloseSelect = -2,
    kComponentCanDoSelect = -3,  // params[0]: the selector asked about
    kComponentVersionSelect = -4,
};

// The answer to a selector the component does not serve.
enum : OSStatus { badComponentSelector = static_cast<OSStatus>(0x80008002u) };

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

extern "C" {

// What the component keeps for the instance: its object, from open to close.
void SetComponentInstanceStorage(ComponentInstance instance, Handle storage);
Handle GetComponentInstanceStorage(ComponentInstance instance);

}  // extern "C"
