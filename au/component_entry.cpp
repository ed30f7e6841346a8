#include "component_entry.h"

#if defined(_WIN32)
#define KORVANE_AU_EXPORT
#else
#define KORVANE_AU_EXPORT __attribute__((visibility("default")))
#endif

extern "C" KORVANE_AU_EXPORT ComponentResult KorvaneMonoEntry(ComponentParameters* params, KorvaneMono* obj) {
    return ComponentEntryPoint<KorvaneMono>::Dispatch(params, obj);
}
