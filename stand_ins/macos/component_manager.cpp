#include <CoreServices/CoreServices.h>

#include "component_registry.h"

extern "C" {

void SetComponentInstanceStorage(ComponentInstance instance, Handle storage) {
    if (instance != nullptr) instance->storage = storage;
}

Handle GetComponentInstanceStorage(ComponentInstance instance) {
    return instance != nullptr ? instance->storage : nullptr;
}

}  // extern "C"
