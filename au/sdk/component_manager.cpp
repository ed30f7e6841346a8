/*
 * Keeps one storage handle per open component instance and unpacks float arguments from integer
 * slots.
 */
#include "component_manager.h"

void SetComponentInstanceStorage(ComponentInstance instance, Handle storage) {
    if (instance != nullptr) instance->storage = storage;
}

Handle GetComponentInstanceStorage(ComponentInstance instance) {
    return instance != nullptr ? instance->storage : nullptr;
}

#include <cstring>

Float32 componentFloat32Argument(const ComponentParameters& call, int i) {
    const UInt32 bits = componentUInt32Argument(call, i);
    Float32 value;
    // Keeps the bits as they are: 0x3F800000 becomes 1.0, where a numeric cast would give
    // 1065353216.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
