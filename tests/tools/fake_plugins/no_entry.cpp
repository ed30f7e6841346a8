// A shared library that is not a VST 2.4 plug-in: it exports no entry.
extern "C" __attribute__((visibility("default"))) int korvaneNotAPlugin() { return 42; }
