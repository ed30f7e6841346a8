/*
 * A processing call takes one snapshot of controls and rate, then passes it with each range of
 * frames, while the processor state stays in the instance. Ranges must therefore go through in
 * playing order. Saving and restoring touch only the controls, resetting only the processor state.
 */
#include "stereo_instance.h"

namespace korvane {
namespace {

template <class Sample>
void processFrames(StereoInstance& instance, const StereoCall& call, const Sample* const* inputs,
                   Sample* const* outputs, int32_t first, int32_t count) {
    if (count <= 0) return;
    const Sample* in[2] = {inputs[0] + first, inputs[1] + first};
    Sample* out[2] = {outputs[0] + first, outputs[1] + first};
    processStereoBlock(instance.state, call.sampleRate, call.controls, in, out, count);
}

}  // namespace

void setStereoSampleRate(StereoInstance& instance, double sampleRate) {
    // Rounds to the nearest float: 44100.1 is kept as 44100.1015625. Relaxed order is enough for a
    // lone value that publishes no other data.
    instance.sampleRate.store(static_cast<float>(sampleRate), std::memory_order_relaxed);
}

StereoCall beginStereoCall(const StereoInstance& instance) {
    return {instance.controls.read(), static_cast<double>(instance.sampleRate.load(std::memory_order_relaxed))};
}

void processStereoFrames(StereoInstance& instance, const StereoCall& call, const float* const* inputs,
                         float* const* outputs, int32_t first, int32_t count) {
    processFrames(instance, call, inputs, outputs, first, count);
}

void processStereoFrames(StereoInstance& instance, const StereoCall& call, const double* const* inputs,
                         double* const* outputs, int32_t first, int32_t count) {
    processFrames(instance, call, inputs, outputs, first, count);
}

void resetStereoInstance(StereoInstance& instance) { instance.state = instance.created; }

ControlStateBytes saveStereoInstance(const StereoInstance& instance) {
    return encodeControlState(instance.controls.read());
}

bool restoreStereoInstance(StereoInstance& instance, const void* data, std::size_t size) {
    // Decoded into a local first, so a rejected state never reaches the controls.
    ControlSet restored{};
    if (!decodeControlState(data, size, restored)) return false;
    instance.controls.write(restored);
    return true;
}

}  // namespace korvane
