// Marks the component's entry functions for export; the library's export
// list (EXPORTS of korvane_plugin_module in au/CMakeLists.txt) then names
// which are exported.
#pragma once

#if defined(_WIN32)
#define KORVANE_AU_EXPORT
#else
#define KORVANE_AU_EXPORT __attribute__((visibility("default")))
#endif
