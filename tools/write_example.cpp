// korvane-example: writes the built-in example signal (drum-like bursts
// over a sweep, stereo, 48 kHz, 32-bit float) to a WAV file.
#include <sndfile.h>

#include <cstdio>
#include <string>
#include <vector>

#include "atomic_output.h"
#include "example_signal.h"
#include "signal_cleanup.h"
#include "sound_file.h"

int main(int argc, char** argv) {
    using namespace korvane;
    // A leading dash is taken for an option, so "--help" prints the usage and returns 2. A file
    // named "-x" has to be given as "./-x".
    if (argc != 2 || std::string(argv[1]).rfind("-", 0) == 0) {
        std::fprintf(stderr, "usage: korvane-example OUTPUT.wav\n");
        return 2;
    }
    installCleanupHandlers("korvane-example");
    const std::string path = argv[1];
    const StereoSignal signal = makeExampleSignal();
    std::vector<float> interleaved(2 * signal.left.size());
    for (size_t i = 0; i < signal.left.size(); ++i) {
        interleaved[2 * i] = signal.left[i];
        interleaved[2 * i + 1] = signal.right[i];
    }
    SoundFormat format;
    format.sampleRate = static_cast<int>(signal.sampleRate);
    format.channels = 2;
    format.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    std::string error;
    AtomicOutput out;
    SoundWriter writer;
    // Each step runs only if the one before it succeeded, and error holds the reason of the one
    // that failed. commit must stay last: it may run only once close has finished the header.
    // writer is declared after out, so on an early return it is destroyed first.
    if (!out.begin(path, error) || !writer.open(out.fd(), path, format, error) ||
        !writer.write(interleaved.data(), static_cast<int64_t>(signal.left.size()), error) || !writer.close(error) ||
        !out.commit(error)) {
        std::fprintf(stderr, "korvane-example: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
