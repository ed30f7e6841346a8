#include "mono_processor.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "block_coefficients.h"
#include "floating_point_guard.h"
#include "output_shaper.h"

namespace korvane {

namespace {

// Frames are worked in runs of up to kChunkFrames that stop at a window
// close (see WindowRun). A run begins with its gains and what follows from
// them (ceilings, wet-mode scales), two frames at a time. Then each frame is
// done in two parts. The first is the serial part, which each frame needs
// the previous frame's result for: guard, scaling, envelope and generator.
// The second shapes, two frames at a time side by side in one register; no
// other frame waits for it, but its chain of dependent operations is long.
// So the loop is pipelined by run: each step shapes two frames of the
// previous run and begins two of the current run (guard and scaling side by
// side, then the two envelope steps), independent strands the processor
// overlaps. The dither, whose extended-precision steps lengthen
// the chain further, and the stores follow in a pass of their own. Every
// input is read (begun) before the output of its frame is written, so
// in-place processing works.
constexpr uint32_t kChunkFrames = 64;

// A run of frames between its first part and its output.
struct BegunRun {
    uint32_t start;
    uint32_t frames;
    WindowRun window;
    // One slot more than a chunk in the arrays worked two frames at a time,
    // for the spare lane of an odd count; its results are never used.
    double gains[kChunkFrames + 2];  // gains[j + 1] is the new gain of frame j
    double dry[kChunkFrames + 1];
    double scaled[kChunkFrames + 1];  // replaced by the shaped output
    NoiseState advanced[kChunkFrames + 1];  // generator state after each frame, for the dither
};

// Mode and bypass are fixed for the whole call, and so is whether a ceiling
// can be NaN, so each combination gets its own copy of the loop, in which the
// per-frame operations' tests fold away.
template <bool kWetMode, bool kBypassed, bool kCeilingIsANumber>
void runFrames(GainState& gainState, NoiseState& noiseState, BlockCoefficients k, const float* input,
               float* output, uint32_t frameCount, uint32_t stride) {
    k.wetMode = kWetMode;
    k.bypassed = kBypassed;
    // The state lives in locals for the loop; the float buffers cannot alias it.
    GainState g = gainState;
    NoiseState noise = noiseState;
    double t[kChunkFrames + 1], ceilings[kChunkFrames + 1], quotients[kChunkFrames + 1];
    BegunRun runs[2];

    // Plans the run that starts at frame start (none past the end).
    const auto plan = [&](BegunRun& r, uint32_t start) {
        const uint32_t left = frameCount - start;
        r.start = start;
        r.window = {static_cast<int32_t>(left < kChunkFrames ? left : kChunkFrames), false};
        if (!k.bypassed && r.window.frames > 0) {
            r.window = advanceWindowPos(g, k, t, r.window.frames);
            gainsAhead(g, r.window, t, r.gains);
            scalesAhead(r.gains, r.window.frames, k, ceilings, quotients);
        }
        r.frames = static_cast<uint32_t>(r.window.frames);
    };
    // Begins frames j and j + 1 side by side, or only j when it is the run's
    // last: then the spare lane repeats frame j and the generator steps once.
    const auto beginPair = [&](BegunRun& r, uint32_t j) {
        const bool both = j + 1 < r.frames;
        const std::size_t first = static_cast<std::size_t>(r.start) + j;
        const std::size_t second = both ? first + 1 : first;
        const NoiseState before = noise;
        r.advanced[j] = stepNoise(noise);
        r.advanced[j + 1] = both ? stepNoise(noise) : r.advanced[j];
        const DoublePair x = DoublePair::ofFloats(input[first * stride], input[second * stride]);
        const DoublePair dry = guardDenormal(x, DoublePair::ofUnsigned(before, r.advanced[j]));
        dry.store(r.dry + j);
        if (!k.bypassed) {
            // scaleInput, with the wet-mode quotient worked out ahead.
            const DoublePair scaled = k.wetMode ? dry * DoublePair::load(quotients + j) : dry / k.threshold;
            scaled.store(r.scaled + j);
            followPeak<kCeilingIsANumber>(g, std::fabs(scaled.left()), ceilings[j], k);
            if (both) followPeak<kCeilingIsANumber>(g, std::fabs(scaled.right()), ceilings[j + 1], k);
        }
    };
    const auto endBegun = [&](BegunRun& r) {
        if (!k.bypassed && r.frames > 0) finishRun(g, r.window, r.gains);
    };
    const auto shapePair = [&](BegunRun& r, uint32_t j) {
        const DoublePair gains = DoublePair::load(r.gains + j + 1);
        shapeSample(DoublePair::load(r.scaled + j), DoublePair::load(r.dry + j), gains, k).store(r.scaled + j);
    };
    const auto store = [&](const BegunRun& r) {
        const double* shaped = k.bypassed ? r.dry : r.scaled;
        float* out = output + static_cast<std::size_t>(r.start) * stride;
        // Nearly always the dither leaves each frame at its nearest float
        // (ditherKeepsNearestFloat), found two frames at a time; those floats
        // are stored straight away. A run with a frame where it may not is
        // stored again with the extended-precision steps.
        int kept = 3;
        for (uint32_t j = 0; j < r.frames; j += 2) {
            const bool both = j + 1 < r.frames;
            const DoublePair y = DoublePair::load(shaped + j);
            kept &= ditherKeepsNearestFloat(y, floatExponentScale(y, 62)) | (both ? 0 : 2);
            float spare;
            storeFloats(y, out[static_cast<std::size_t>(j) * stride],
                        both ? out[static_cast<std::size_t>(j + 1) * stride] : spare);
        }
        if (kept != 3) {
            for (uint32_t j = 0; j < r.frames; ++j) {
                out[static_cast<std::size_t>(j) * stride] =
                    static_cast<float>(addFloatDitherExtended(shaped[j], r.advanced[j]));
            }
        }
    };

    BegunRun* previous = &runs[0];
    BegunRun* current = &runs[1];
    plan(*previous, 0);
    for (uint32_t j = 0; j < previous->frames; j += 2) beginPair(*previous, j);
    endBegun(*previous);
    while (previous->frames > 0) {
        plan(*current, previous->start + previous->frames);
        const uint32_t steps = previous->frames > current->frames ? previous->frames : current->frames;
        for (uint32_t j = 0; j < steps; j += 2) {
            if (!k.bypassed && j < previous->frames) shapePair(*previous, j);
            if (j < current->frames) beginPair(*current, j);
        }
        endBegun(*current);
        store(*previous);
        std::swap(previous, current);
    }
    gainState = g;
    noiseState = noise;
}

}  // namespace

void processMonoBlock(GainState& gainState, NoiseState& noise, double sampleRate, float A, float B,
                      float C, float D, const float* input, float* output, uint32_t frameCount,
                      uint32_t stride) {
    const FloatingPointGuard fpGuard;
    const BlockCoefficients k = computeBlockCoefficients(sampleRate, ControlSet{A, B, C, D});
    if (frameCount == 0) return;
    const bool fast = ceilingStaysANumber(gainState, k);
    if (k.bypassed) {
        runFrames<true, true, false>(gainState, noise, k, input, output, frameCount, stride);
    } else if (k.wetMode) {
        fast ? runFrames<true, false, true>(gainState, noise, k, input, output, frameCount, stride)
             : runFrames<true, false, false>(gainState, noise, k, input, output, frameCount, stride);
    } else {
        fast ? runFrames<false, false, true>(gainState, noise, k, input, output, frameCount, stride)
             : runFrames<false, false, false>(gainState, noise, k, input, output, frameCount, stride);
    }
}

}  // namespace korvane
