// The stereo engine: interleaved stereo frames through a VST 2.4 plug-in's
// replacing entries, one call per block, with the plug-in's own buffer
// counts (extra inputs get silence, extra outputs are dropped).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render_engine.h"
#include "vst_host.h"

namespace korvane {

class VstEngine final : public RenderEngine {
public:
    // Loads the plug-in at path, checks that it takes stereo in and out and
    // has the entry the chosen precision needs, and opens it at this rate and
    // block size. False and a one-line reason that names path otherwise.
    bool start(const std::string& path, float sampleRate, int32_t blockSize, bool useDouble, std::string& error);

    // The instance, for its controls and saved state; once started.
    VstHost& host() { return host_; }

    // frames <= the block size given to start; in place. The precision
    // start was given.
    void process(float* interleaved, int32_t frames);
    void process(double* interleaved, int32_t frames);

    bool render(RenderStreams& streams) override;
    void finish() override { host_.close(); }

private:
    template <class Sample>
    void run(Sample* interleaved, int32_t frames, std::vector<Sample*>& inPtrs, std::vector<Sample*>& outPtrs);

    VstHost host_;
    int32_t blockSize_ = 0;
    bool useDouble_ = false;
    std::vector<float> inF_, outF_;
    std::vector<double> inD_, outD_;
    std::vector<float*> inPtrsF_, outPtrsF_;
    std::vector<double*> inPtrsD_, outPtrsD_;
};

}  // namespace korvane
