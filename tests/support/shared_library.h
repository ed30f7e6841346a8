// Loads a plug-in library as a host does (dlopen on Linux, LoadLibrary on
// Windows) and looks up its exported names.
#pragma once

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace korvane::testing {

// Null when the library cannot be loaded. It stays loaded until exit.
inline void* loadSharedLibrary(const std::string& path) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
#else
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

// Null when the library does not export the name.
inline void* sharedLibrarySymbol(void* library, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

}  // namespace korvane::testing
