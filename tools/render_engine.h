// What korvane-render renders through, whichever engine it is: the stereo
// engine (a VST 2.4 plug-in, vst_engine.h) or the mono engine (the core's
// mono processor per channel, mono_engine.h). An engine, once set up for an
// input, takes the render's streams and runs them through itself at the
// precision it was set up for; renderBlocks is the loop both use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "level_meter.h"
#include "render_report.h"
#include "sound_file.h"

namespace korvane {

// Where a render's frames come from and go, with the meters of both sides
// and the progress bar; after the render, how many frames went through and,
// when it stopped early, why.
struct RenderStreams {
    SoundReader& reader;
    SoundWriter& writer;
    int32_t blockSize;
    LevelMeter& inMeter;
    LevelMeter& outMeter;
    ProgressBar& progress;
    int64_t frames = 0;
    std::string error;
};

class RenderEngine {
public:
    virtual ~RenderEngine() = default;

    // Reads the whole input, processes it and writes it out; false with
    // streams.error set when a read or write fails.
    virtual bool render(RenderStreams& streams) = 0;

    // After the render: nothing more is processed.
    virtual void finish() {}
};

// The render loop: reads the input in large pieces of Sample, processes them
// block by block in place (process(Sample*, int32_t frames), frames at most
// the block size), meters and writes them.
template <class Sample, class Process>
bool renderBlocks(RenderStreams& s, Process process) {
    const int channels = s.reader.format().channels;
    const int64_t perRead = std::max<int64_t>(1, (int64_t{1} << 20) / channels / s.blockSize) * s.blockSize;
    std::vector<Sample> buffer(static_cast<size_t>(perRead) * channels);
    for (;;) {
        const int64_t got = s.reader.read(buffer.data(), perRead);
        if (got <= 0) break;
        s.inMeter.add(buffer.data(), got);
        for (int64_t at = 0; at < got; at += s.blockSize) {
            const int64_t n = std::min<int64_t>(s.blockSize, got - at);
            process(buffer.data() + at * channels, static_cast<int32_t>(n));
        }
        s.outMeter.add(buffer.data(), got);
        if (!s.writer.write(buffer.data(), got, s.error)) return false;
        s.frames += got;
        s.progress.update(s.frames);
    }
    const std::string readError = s.reader.error();
    if (!readError.empty()) {
        s.error = "cannot read the input: " + readError;
        return false;
    }
    return true;
}

}  // namespace korvane
