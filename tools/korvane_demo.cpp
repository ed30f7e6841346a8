// Runs the built-in example signal through the stereo processor with
// settings that compress it audibly, and prints levels before and after.
#include <cmath>
#include <cstdio>

#include "example_signal.h"
#include "stereo_processor.h"

int main() {
    using namespace korvane;
    StereoSignal in = makeExampleSignal();
    // Copying sizes the output channels like the input's; each block then overwrites its own
    // stretch.
    StereoSignal out = in;
    StereoState state{};
    // State carries over from block to block, so it is seeded once before the loop, and its gain
    // after the last block is the final gain printed.
    seedNoise(state.noiseL);
    seedNoise(state.noiseR);
    const ControlSet controls{0.2f, 0.3f, 0.5f, 1.0f};
    const size_t block = 512;
    for (size_t at = 0; at < in.left.size(); at += block) {
        // The last block may be short: 1100 frames give 512, 512 and 76.
        const size_t n = std::min(block, in.left.size() - at);
        const float* ins[2] = {in.left.data() + at, in.right.data() + at};
        float* outs[2] = {out.left.data() + at, out.right.data() + at};
        processStereoBlock(state, in.sampleRate, controls, ins, outs, static_cast<int32_t>(n));
    }
    auto peakDb = [](const StereoSignal& s) {
        float p = 0.0f;
        // Both channels share one peak, and fmax passes over NaN samples. Silence leaves p at 0,
        // which prints as -inf.
        for (size_t i = 0; i < s.left.size(); ++i) p = std::fmax(p, std::fmax(std::fabs(s.left[i]), std::fabs(s.right[i])));
        return 20.0 * std::log10(p);
    };
    std::printf("example: %zu frames at %.0f Hz, Thresh %.2f Attack %.2f Release %.2f Inv/Wet %.2f\n",
                in.left.size(), in.sampleRate, controls.A, controls.B, controls.C, controls.D);
    std::printf("peak in %.2f dBFS, peak out %.2f dBFS, final gain %.4f\n", peakDb(in), peakDb(out), state.gain.gain);
    return 0;
}
