/*
 * Asks the class library's factory for KorvaneMono's plug-in interface and returns it.
 */
#include "factory_function.h"

#include "export.h"

extern "C" KORVANE_AU_EXPORT AudioComponentPlugInInterface* KorvaneMonoFactory(
    const AudioComponentDescription* inDesc) {
    return AUPlugInFactory<KorvaneMono>::Factory(inDesc);
}
