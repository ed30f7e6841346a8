// The stereo engine: interleaved stereo frames through a VST 2.4 plug-in's
// replacing entries, one call per block, with the plug-in's own buffer
// counts (extra inputs get silence, extra outputs are dropped).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vst_host.h"

namespace korvane {

class VstEngine {
public:
    // host must be loaded and outlive the engine. False and a reason when
    // the plug-in cannot take stereo in and out, or lacks the entry the
    // chosen precision needs.
    bool prepare(VstHost& host, const std::string& name, int32_t blockSize, bool useDouble, std::string& error);

    // frames <= the block size given to prepare; in place.
    void process(float* interleaved, int32_t frames);
    void process(double* interleaved, int32_t frames);

private:
    template <class Sample>
    void run(Sample* interleaved, int32_t frames, std::vector<Sample*>& inPtrs, std::vector<Sample*>& outPtrs);

    VstHost* host_ = nullptr;
    int32_t blockSize_ = 0;
    std::vector<float> inF_, outF_;
    std::vector<double> inD_, outD_;
    std::vector<float*> inPtrsF_, outPtrsF_;
    std::vector<double*> inPtrsD_, outPtrsD_;
};

}  // namespace korvane
