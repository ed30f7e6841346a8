/*
 * Tests the mono block processor on each loop form that was built and that the processor can run.
 * MonoState carries the gain state and the noise value from call to call, so most tests start
 * copies from the same warm state and compare the final states as well as the samples. Together
 * they show that the result does not depend on how a signal is split into calls, whether it is
 * processed in place, or how far apart its samples lie.
 */
#include "mono_processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "loop_form_fixture.h"
#include "processor_test_support.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// The fixed noise value makes runs repeatable, so two copies can differ only through what is done
// to them.
MonoState warmMono() { return {warmState().gain, 4294934529u}; }

bool sameState(const MonoState& a, const MonoState& b) { return sameBits(a.gain, b.gain) && a.noise == b.noise; }

class MonoProcessor : public OnEachLoopForm {
protected:
    // frames counts samples processed, and stride is the distance in floats between them for input
    // and output alike: 150 frames at stride 2 span 300 floats.
    void run(MonoState& st, ControlSet c, const float* in, float* out, uint32_t frames, uint32_t stride = 1,
             double rate = 44100.0) {
        processMonoBlockOn(GetParam(), st, rate, c, in, out, frames, stride);
    }
};
KORVANE_ON_EACH_LOOP_FORM(MonoProcessor);

TEST_P(MonoProcessor, NoFramesChangeNothing) {
    MonoState st = warmMono();
    const MonoState before = st;
    // The fill of 3.0 would show up any write to the output.
    std::vector<float> in = noiseAboveGuard(4, 1), out(4, 3.0f);
    run(st, kWet, in.data(), out.data(), 0);
    EXPECT_TRUE(sameState(st, before));
    EXPECT_EQ(out, std::vector<float>(4, 3.0f));
}

TEST_P(MonoProcessor, BypassPassesInputThroughExceptGuardedSamples) {
    std::vector<float> in = noiseAboveGuard(300, 2), out(300);
    in[3] = 0.0f;
    in[4] = -1e-30f;
    in[5] = 1e-40f;
    in[6] = NAN;
    in[7] = -INFINITY;
    MonoState st = warmMono();
    const MonoState before = st;
    // The default A of 1.0 lies above the bypass limit, so the gain state must not move, yet the
    // noise still does.
    run(st, kDefaultControls, in.data(), out.data(), 300);
    EXPECT_TRUE(sameBits(st.gain, before.gain));
    NoiseState walk = before.noise;
    for (int i = 0; i < 300; ++i) {
        // This picks 0, -1e-30 and 1e-40. NaN compares false and infinity is large, so both must
        // come out with their bits unchanged.
        const bool tiny = std::fabs(in[i]) < 1.18e-23f;
        // The replacement uses the noise value before the step and the dither the one after it.
        // The step is taken for each frame, replaced or not, so the noise sequence does not depend
        // on the input.
        const double replacement = walk * 1.18e-17;
        stepNoise(walk);
        if (tiny) {
            EXPECT_EQ(out[i], static_cast<float>(addFloatDitherExtended(replacement, walk))) << i;
            // The replacement is positive even for the negative sample -1e-30.
            EXPECT_GT(out[i], 0.0f) << i;
        } else {
            EXPECT_EQ(floatBits(out[i]), floatBits(in[i])) << i;
        }
    }
    EXPECT_EQ(st.noise, walk);
}

TEST_P(MonoProcessor, InPlaceAndSplitCallsEqualOneCall) {
    for (ControlSet c : {kWet, kInverse}) {
        const std::vector<float> in = noiseAboveGuard(300, 3);
        MonoState whole = warmMono(), inPlace = warmMono(), parts = warmMono();
        std::vector<float> out(300), buffer = in, partOut(300);
        run(whole, c, in.data(), out.data(), 300);
        run(inPlace, c, buffer.data(), buffer.data(), 300);
        // Both parts have an odd length, so a loop that takes frames in pairs must handle a
        // leftover frame in each call and hand on the state exactly.
        run(parts, c, in.data(), partOut.data(), 101);
        run(parts, c, in.data() + 101, partOut.data() + 101, 199);
        EXPECT_EQ(firstDifference(out, buffer), -1);
        EXPECT_EQ(firstDifference(out, partOut), -1);
        EXPECT_TRUE(sameState(whole, inPlace));
        EXPECT_TRUE(sameState(whole, parts));
    }
}

TEST_P(MonoProcessor, NegatingTheInputLeavesTheSameGainState) {
    for (ControlSet c : {kWet, kInverse}) {
        std::vector<float> in = noiseAboveGuard(400, 4), negated(400), out(400);
        for (int i = 0; i < 400; ++i) negated[i] = -in[i];
        MonoState a = warmMono(), b = warmMono();
        run(a, c, in.data(), out.data(), 400);
        // Both runs write to the same buffer because only the states are compared. The gain
        // follows the magnitude of the input, so its sign must leave no trace there.
        run(b, c, negated.data(), out.data(), 400);
        EXPECT_TRUE(sameState(a, b));
    }
}

TEST_P(MonoProcessor, StrideTouchesOnlyItsSamples) {
    // Interleaved stereo processed in place as its left channel: the right
    // channel's samples keep their values, and the left ones come out as a
    // plain buffer of the left samples would.
    const std::vector<float> left = noiseAboveGuard(150, 5), right = noiseAboveGuard(150, 6);
    std::vector<float> interleaved(300);
    for (int i = 0; i < 150; ++i) {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    MonoState strided = warmMono(), plain = warmMono();
    run(strided, kWet, interleaved.data(), interleaved.data(), 150, 2);
    std::vector<float> expected(150);
    run(plain, kWet, left.data(), expected.data(), 150);
    for (int i = 0; i < 150; ++i) {
        EXPECT_EQ(floatBits(interleaved[2 * i]), floatBits(expected[i])) << i;
        EXPECT_EQ(floatBits(interleaved[2 * i + 1]), floatBits(right[i])) << i;
    }
    EXPECT_TRUE(sameState(strided, plain));
}

TEST_P(MonoProcessor, NanLeavesTheStateFinite) {
    std::vector<float> in = noiseAboveGuard(200, 7), out(200);
    in[50] = NAN;
    in[60] = INFINITY;
    MonoState st = warmMono();
    run(st, kWet, in.data(), out.data(), 200);
    // The NaN reaches its own output sample, but the detector's fmin answers with the ceiling
    // instead of NaN. If it got into the gain state, it would spoil the frames that follow.
    EXPECT_TRUE(std::isnan(out[50]));
    EXPECT_TRUE(allFinite(st.gain));
}

TEST_P(MonoProcessor, FirstFrameSeesGainZeroAndWindowsCloseOnTheirLastFrame) {
    // The empty braces zero the whole gain state, including the previous gain. In wet mode the
    // first input is multiplied by that 0, so the peak and envelope stay 0 and the new gain is
    // exactly 1.
    MonoState st{{}, 4294934529u};
    const std::vector<float> in = noiseAboveGuard(240, 8);
    for (uint32_t frame = 1; frame <= 240; ++frame) {
        float out = 0.0f;
        // One frame per call lets the state be read after each frame.
        run(st, kWet, &in[frame - 1], &out, 1);
        if (frame == 1) {
            EXPECT_EQ(st.gain.gain, 1.0);
            EXPECT_EQ(st.gain.envelope, 0.0);
        }
        // The window is 78 frames long here, so windowPos must be back at 0 on frames 78, 156 and
        // 234 and on no others.
        EXPECT_EQ(st.gain.windowPos == 0.0, frame % 78 == 0) << frame;
    }
}

}  // namespace
}  // namespace korvane
