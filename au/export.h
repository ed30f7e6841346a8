// Marks the component's entry functions for export; the library's export
// list (KorvaneAU.map, .def, .exp) then names which are exported.
#pragma once

#if defined(_WIN32)
#define KORVANE_AU_EXPORT
#else
#define KORVANE_AU_EXPORT __attribute__((visibility("default")))
#endif
