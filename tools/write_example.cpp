// korvane-example: writes the built-in example signal (drum-like bursts
// over a sweep, stereo, 48 kHz, 32-bit float) to a WAV file.
#include <cstdio>
#include <string>
#include <vector>

#include "example_signal.h"
#include "signal_cleanup.h"
#include "sound_file.h"

int main(int argc, char** argv) {
    using namespace korvane;
    if (argc != 2 || std::string(argv[1]).rfind("-", 0) == 0) {
        std::fprintf(stderr, "usage: korvane-example OUTPUT.wav\n");
        return 2;
    }
    installCleanupHandlers("korvane-example");
    const StereoSignal signal = makeExampleSignal();
    std::string error;
    if (!writeFloatWav(argv[1], interleave(signal), 2, static_cast<int>(signal.sampleRate), error)) {
        std::fprintf(stderr, "korvane-example: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
