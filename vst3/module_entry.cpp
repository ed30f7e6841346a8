// The library's exported functions: GetPluginFactory for every host, and
// the load and unload notifications each platform's hosts call around it
// (ModuleEntry / ModuleExit on Linux, InitDll / ExitDll on Windows,
// bundleEntry / bundleExit on macOS). The
// module keeps no state of its own, so the notifications only answer true.
#include "plugin_factory.h"

#if defined(_WIN32)
#define KORVANE_VST3_EXPORT  // exports come from the .def file vst3/CMakeLists.txt lists
#else
#define KORVANE_VST3_EXPORT __attribute__((visibility("default")))
#endif

// Host's thread that loads the module. The factory, counted for the caller.
extern "C" KORVANE_VST3_EXPORT VST3_HOST_ENTRY vst3::IPluginFactory* VST3_CALL GetPluginFactory() {
    vst3::IPluginFactory2* factory = korvane::vst3shell::pluginFactory();
    factory->addRef();
    return factory;
}

#if defined(_WIN32)
// Host's thread that loads the module, once after loading it.
extern "C" VST3_HOST_ENTRY bool InitDll() { return true; }
// Host's thread that unloads the module, once before unloading it.
extern "C" VST3_HOST_ENTRY bool ExitDll() { return true; }
#elif defined(__APPLE__)
// Host's thread that loads the module; bundle is the host's CFBundleRef.
extern "C" KORVANE_VST3_EXPORT bool bundleEntry(void* /*bundle*/) { return true; }
// Host's thread that unloads the module.
extern "C" KORVANE_VST3_EXPORT bool bundleExit() { return true; }
#else
// Host's thread that loads the module; handle is the host's dlopen handle.
extern "C" KORVANE_VST3_EXPORT bool ModuleEntry(void* /*handle*/) { return true; }
// Host's thread that unloads the module.
extern "C" KORVANE_VST3_EXPORT bool ModuleExit() { return true; }
#endif
