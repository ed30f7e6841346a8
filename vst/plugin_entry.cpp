// The library's exported entry: asks the host for its VST version, creates
// one Korvane and hands back its AEffect record. Exported as VSTPluginMain
// and as main (one function; the second name is what older hosts look up).
#include "korvane.h"

#if defined(_WIN32)
#include <windows.h>
#define KORVANE_EXPORT  // exports come from the .def file vst/CMakeLists.txt lists
#else
#define KORVANE_EXPORT __attribute__((visibility("default")))
#endif

// Host's thread that creates the instance. Null when memory runs out.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    try {
        return new Korvane(audioMaster);
    } catch (...) {
        return nullptr;
    }
}

// Host's thread that loads the plug-in.
extern "C" KORVANE_EXPORT VST_HOST_ENTRY AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster) {
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    AudioEffect* effect = createEffectInstance(audioMaster);
    return effect ? effect->getAeffect() : nullptr;
}

#if defined(_WIN32)
// The second export name comes from the .def file as well.

HINSTANCE hInstance = nullptr;

// Loader thread.
extern "C" VST_HOST_ENTRY BOOL WINAPI DllMain(HINSTANCE instance, DWORD /*reason*/, LPVOID /*reserved*/) {
    hInstance = instance;
    return TRUE;
}
#else
// ELF: a second name for the same function. The C++ name differs so the
// compiler does not treat it as the program's main.
extern "C" KORVANE_EXPORT AEffect* VSTCALLBACK korvaneMainAlias(audioMasterCallback audioMaster) __asm__("main")
    __attribute__((alias("VSTPluginMain")));
#endif
