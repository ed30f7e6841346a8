// A component call's arguments as the class library reads them from the
// call's parameter block: never beyond the size the block states.
#pragma once

#include <CoreServices/CoreServices.h>

#include <cstdint>
#include <cstring>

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

// A 32-bit float travels as its bit pattern.
inline Float32 componentFloat32Argument(const ComponentParameters& call, int i) {
    const UInt32 bits = componentUInt32Argument(call, i);
    Float32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
