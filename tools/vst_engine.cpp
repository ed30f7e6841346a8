/*
 * Runs stereo blocks through a loaded plug-in by splitting interleaved frames into one buffer per
 * channel, making one host call and joining the first two outputs again. The start method must
 * succeed first: it fixes the precision and sizes the buffers that the process overloads share.
 */
#include "vst_engine.h"

#include <algorithm>

namespace korvane {
namespace {

// One block of storage holds the channels end to end, zeroed. With count 2 and blockSize 512,
// pointers[1] is storage.data() + 512. The pointers hold until storage is resized.
template <class Sample>
void makeBuffers(int32_t count, int32_t blockSize, std::vector<Sample>& storage, std::vector<Sample*>& pointers) {
    storage.assign(static_cast<size_t>(count) * static_cast<size_t>(blockSize), Sample(0));
    pointers.resize(static_cast<size_t>(count));
    for (int32_t c = 0; c < count; ++c) pointers[c] = storage.data() + static_cast<size_t>(c) * blockSize;
}

}  // namespace

bool VstEngine::start(const std::string& path, float sampleRate, int32_t blockSize, bool useDouble,
                      std::string& error) {
    if (!host_.load(path, error)) return false;
    blockSize_ = blockSize;
    useDouble_ = useDouble;
    // Checked before any buffer is made: run uses channels 0 and 1 unconditionally, and the cap of
    // 64 bounds the allocation.
    if (host_.numInputs() < 2 || host_.numOutputs() < 2 || host_.numInputs() > 64 || host_.numOutputs() > 64) {
        error = path + ": the plug-in has " + std::to_string(host_.numInputs()) + " inputs and " +
                std::to_string(host_.numOutputs()) + " outputs; stereo needs at least 2 of each";
        return false;
    }
    if (useDouble) {
        if (!host_.canDoubleReplacing()) {
            error = path + ": the plug-in has no 64-bit processing (--double)";
            return false;
        }
        makeBuffers(host_.numInputs(), blockSize, inD_, inPtrsD_);
        makeBuffers(host_.numOutputs(), blockSize, outD_, outPtrsD_);
    } else {
        if (!host_.canReplacing()) {
            error = path + ": the plug-in has no replacing 32-bit processing";
            return false;
        }
        makeBuffers(host_.numInputs(), blockSize, inF_, inPtrsF_);
        makeBuffers(host_.numOutputs(), blockSize, outF_, outPtrsF_);
    }
    // Comes last because it resumes the plug-in, which a failed check above must not do.
    host_.open(sampleRate, blockSize, useDouble);
    return true;
}

// Writes just the first two input channels; further ones keep the zeros from makeBuffers.
template <class Sample>
void VstEngine::run(Sample* interleaved, int32_t frames, std::vector<Sample*>& inPtrs, std::vector<Sample*>& outPtrs) {
    Sample* inL = inPtrs[0];
    Sample* inR = inPtrs[1];
    for (int32_t i = 0; i < frames; ++i) {
        inL[i] = interleaved[2 * i];
        inR[i] = interleaved[2 * i + 1];
    }
    host_.process(inPtrs.data(), outPtrs.data(), frames);
    const Sample* outL = outPtrs[0];
    const Sample* outR = outPtrs[1];
    for (int32_t i = 0; i < frames; ++i) {
        interleaved[2 * i] = outL[i];
        interleaved[2 * i + 1] = outR[i];
    }
}

void VstEngine::process(float* interleaved, int32_t frames) {
    // The clamp keeps run inside the blockSize_ samples each channel has.
    run(interleaved, std::min(frames, blockSize_), inPtrsF_, outPtrsF_);
}

void VstEngine::process(double* interleaved, int32_t frames) {
    run(interleaved, std::min(frames, blockSize_), inPtrsD_, outPtrsD_);
}

bool VstEngine::render(RenderStreams& streams) {
    // The overload of process follows the pointer type, so this branch must match the buffers
    // start filled.
    if (useDouble_) return renderBlocks<double>(streams, [this](double* p, int32_t n) { process(p, n); });
    return renderBlocks<float>(streams, [this](float* p, int32_t n) { process(p, n); });
}

}  // namespace korvane
