/*
 * Passes each component call to the class library's dispatcher for KorvaneMono and returns its
 * result.
 */
#include "component_entry.h"

#include "export.h"

extern "C" KORVANE_AU_EXPORT ComponentResult KorvaneMonoEntry(ComponentParameters* params, KorvaneMono* obj) {
    return ComponentEntryPoint<KorvaneMono>::Dispatch(params, obj);
}
