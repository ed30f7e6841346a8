/*
 * Checks the stereo loops through relations that must hold exactly, with no stored output to
 * compare against. Many tests start two copies of one state, feed them the same noise in different
 * ways (in place, split, swapped, as float and as double) and compare the results bit for bit.
 * Others follow a single state frame by frame. Since the state carries gain and noise from call to
 * call, the order of the runs within a test matters.
 */
#include "stereo_processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "loop_form_fixture.h"
#include "processor_test_support.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// INT32_MIN marks the default because 0, -1 and -512 must reach the processor as real frame
// counts.
constexpr int32_t kWholeVector = INT32_MIN;

// Each test runs on every form of the loop this build has.
class StereoProcessor : public OnEachLoopForm {
protected:
    // Runs one call, by default over the whole vectors.
    template <class Sample>
    void run(StereoState& st, ControlSet c, const std::vector<Sample>& l, const std::vector<Sample>& r,
             std::vector<Sample>& outL, std::vector<Sample>& outR, int32_t frames = kWholeVector) {
        // The length comes from l alone, so r and both outputs must be at least as long.
        if (frames == kWholeVector) frames = static_cast<int32_t>(l.size());
        const Sample* in[2] = {l.data(), r.data()};
        Sample* out[2] = {outL.data(), outR.data()};
        processStereoBlockOn(GetParam(), st, 44100.0, c, in, out, frames);
    }
};
KORVANE_ON_EACH_LOOP_FORM(StereoProcessor);

// Outputs start at 3.0 so that a write of any other value shows, and one state passes through both
// the float and the double call before it is compared.
TEST_P(StereoProcessor, NoFramesChangeNothing) {
    for (int32_t frames : {0, -1, -512}) {
        StereoState st = warmState();
        const StereoState before = st;
        std::vector<float> l = noiseAboveGuard(8, 1), r = noiseAboveGuard(8, 2), outL(8, 3.0f), outR(8, 3.0f);
        run(st, kWet, l, r, outL, outR, frames);
        std::vector<double> dl = widened(l), dr = widened(r), doutL(8, 3.0), doutR(8, 3.0);
        run(st, kWet, dl, dr, doutL, doutR, frames);
        EXPECT_TRUE(sameState(st, before)) << frames;
        EXPECT_EQ(outL, std::vector<float>(8, 3.0f));
        EXPECT_EQ(outR, std::vector<float>(8, 3.0f));
        EXPECT_EQ(doutL, std::vector<double>(8, 3.0));
        EXPECT_EQ(doutR, std::vector<double>(8, 3.0));
    }
}

TEST_P(StereoProcessor, BypassPassesInputThroughExceptGuardedSamples) {
    // Tiny inputs on purpose: exactly 0, -1e-30, a float subnormal, the limit.
    std::vector<float> l = noiseAboveGuard(300, 3), r = noiseAboveGuard(300, 4);
    l[5] = 0.0f;
    l[6] = -1e-30f;
    r[7] = 1e-40f;
    r[8] = -1.18e-23f;  // just above the limit as a float: kept
    r[9] = INFINITY;
    l[10] = NAN;
    StereoState s64 = warmState();
    StereoState s32 = s64;
    const StereoState before = s64;
    std::vector<double> dl = widened(l), dr = widened(r), doutL(300), doutR(300);
    run(s64, kDefaultControls, dl, dr, doutL, doutR);
    std::vector<float> outL(300), outR(300);
    run(s32, kDefaultControls, l, r, outL, outR);
    EXPECT_TRUE(sameBits(s64.gain, before.gain));
    EXPECT_TRUE(sameState(s64, s32));

    // The guard reads the state left by the previous frame's advance.
    StereoState walk = before;
    // Replays the generators beside the outputs. The guard's value comes from before stepNoisePair
    // and the dither from after it, so that call must stay between the two.
    for (int i = 0; i < 300; ++i) {
        const bool tinyL = std::fabs(dl[i]) < 1.18e-23, tinyR = std::fabs(dr[i]) < 1.18e-23;
        const double expectL = tinyL ? walk.noiseL * 1.18e-17 : dl[i];
        const double expectR = tinyR ? walk.noiseR * 1.18e-17 : dr[i];
        stepNoisePair(walk.noiseL, walk.noiseR);
        EXPECT_EQ(bitsOf(doutL[i]), bitsOf(expectL)) << i;
        EXPECT_EQ(bitsOf(doutR[i]), bitsOf(expectR)) << i;
        // An unguarded input is already an exact float and the dither is far below half a float
        // step, so it comes back bit for bit. A guarded value is a double, such as 4294934529 *
        // 1.18e-17, about 5.07e-8, and needs the dither added before rounding.
        if (!tinyL) {
            EXPECT_EQ(bitsOf(outL[i]), bitsOf(l[i])) << i;
        } else {
            EXPECT_EQ(outL[i], static_cast<float>(addFloatDither(expectL, walk.noiseL))) << i;
        }
        if (!tinyR) {
            EXPECT_EQ(bitsOf(outR[i]), bitsOf(r[i])) << i;
        }
    }
}

TEST_P(StereoProcessor, InPlaceEqualsSeparateBuffers) {
    for (ControlSet c : {kWet, kInverse, kDefaultControls}) {
        const std::vector<float> l = noiseAboveGuard(200, 5), r = noiseAboveGuard(200, 6);
        StereoState a = warmState(), b = warmState();
        std::vector<float> outL(200), outR(200), inL = l, inR = r;
        run(a, c, l, r, outL, outR);
        // Passes only if a loop reads each frame before overwriting it. The inputs here are
        // copies, so l and r stay whole for the double runs.
        run(b, c, inL, inR, inL, inR);
        EXPECT_EQ(firstDifference(outL, inL), -1);
        EXPECT_EQ(firstDifference(outR, inR), -1);
        std::vector<double> dl = widened(l), dr = widened(r), doutL(200), doutR(200);
        run(a, c, dl, dr, doutL, doutR);
        // Must follow the run on a, since it overwrites dl and dr. Both states go on from their
        // float runs.
        run(b, c, dl, dr, dl, dr);
        EXPECT_EQ(firstDifference(doutL, dl), -1);
        EXPECT_EQ(firstDifference(doutR, dr), -1);
        EXPECT_TRUE(sameState(a, b));
    }
}

TEST_P(StereoProcessor, OneCallEqualsTheSameFramesOverTwoCalls) {
    for (ControlSet c : {kWet, kInverse}) {
        for (int32_t split : {1, 77, 150}) {
            const std::vector<float> l = noiseAboveGuard(300, 7), r = noiseAboveGuard(300, 8);
            StereoState whole = warmState(), parts = warmState();
            std::vector<float> wl(300), wr(300), pl(300), pr(300);
            run(whole, c, l, r, wl, wr);
            const float* in1[2] = {l.data(), r.data()};
            float* out1[2] = {pl.data(), pr.data()};
            // A split of 77 gives calls of 77 and 223 frames. Anything a loop kept outside the
            // state between frames would be lost here and show as a difference.
            processStereoBlockOn(GetParam(), parts, 44100.0, c, in1, out1, split);
            const float* in2[2] = {l.data() + split, r.data() + split};
            float* out2[2] = {pl.data() + split, pr.data() + split};
            processStereoBlockOn(GetParam(), parts, 44100.0, c, in2, out2, 300 - split);
            EXPECT_EQ(firstDifference(wl, pl), -1) << split;
            EXPECT_EQ(firstDifference(wr, pr), -1) << split;
            EXPECT_TRUE(sameState(whole, parts)) << split;
        }
    }
}

// The 64-bit path adds no dither but must still step the generators every frame, or the noise
// states would part. Outputs are not compared, since only the float ones carry dither.
TEST_P(StereoProcessor, BothPathsLeaveTheSameState) {
    for (ControlSet c : {kWet, kInverse, kDefaultControls}) {
        const std::vector<float> l = noiseAboveGuard(400, 9), r = noiseAboveGuard(400, 10);
        StereoState s32{}, s64{};
        s32.noiseL = s64.noiseL = 4294934529u;
        s32.noiseR = s64.noiseR = 4294967000u;
        std::vector<float> outL(400), outR(400);
        run(s32, c, l, r, outL, outR);
        std::vector<double> doutL(400), doutR(400);
        run(s64, c, widened(l), widened(r), doutL, doutR);
        EXPECT_TRUE(sameState(s32, s64));
    }
}

// The detector takes the larger magnitude, so it sees the same peak either way. The 32-bit outputs
// are left out because each side draws its dither from its own generator.
TEST_P(StereoProcessor, SwappingTheInputsSwapsThe64BitOutputs) {
    for (ControlSet c : {kWet, kInverse}) {
        const std::vector<double> l = widened(noiseAboveGuard(300, 11)), r = widened(noiseAboveGuard(300, 12));
        StereoState a = warmState(), b = warmState();
        std::vector<double> al(300), ar(300), bl(300), br(300);
        run(a, c, l, r, al, ar);
        run(b, c, r, l, bl, br);
        EXPECT_EQ(firstDifference(al, br), -1);
        EXPECT_EQ(firstDifference(ar, bl), -1);
        EXPECT_TRUE(sameBits(a.gain, b.gain));
    }
}

TEST_P(StereoProcessor, NanOnOneChannelStaysOnThatChannel) {
    // Either channel: the loops take the larger magnitude both ways round.
    for (int channel : {0, 1}) {
        for (ControlSet c : {kWet, kInverse}) {
            std::vector<float> in[2] = {noiseAboveGuard(100, 13), noiseAboveGuard(100, 14)};
            in[channel][40] = NAN;
            StereoState st = warmState();
            StereoState clean = warmState();
            std::vector<float> out[2] = {std::vector<float>(100), std::vector<float>(100)};
            std::vector<float> cl(100), cr(100);
            run(st, c, in[0], in[1], out[0], out[1]);
            // The shaper's clamp turns NaN into its limit, so the NaN arrives here through the dry
            // term, as in the reference's shape().
            EXPECT_TRUE(std::isnan(out[channel][40]));
            for (int i = 0; i < 100; ++i) {
                EXPECT_TRUE(std::isfinite(out[1 - channel][i])) << i;
                // Later frames count too: a NaN kept in the envelope or the window sum would spoil
                // them.
                if (i != 40) {
                    EXPECT_TRUE(std::isfinite(out[channel][i])) << i;
                }
            }
            EXPECT_TRUE(allFinite(st.gain));
            // The NaN frame leaves the gain computer as a sample too small to
            // be the peak (but not so small that the guard replaces it) would.
            in[channel][40] = 1e-20f;
            run(clean, c, in[0], in[1], cl, cr);
            EXPECT_TRUE(sameBits(st.gain, clean.gain)) << channel;
        }
    }
}

// With gain 0 the ceiling is 0, so the envelope is max(0 - releaseSpeed, 0) = 0 whatever the
// input. The curve is then 0 and the gain becomes 1 - 0 = 1.
TEST_P(StereoProcessor, FirstFrameSeesGainZeroAndLeavesGainOne) {
    StereoState st{};
    // The seeds are nonzero because a generator at zero would stay there. Equal seeds are fine:
    // the right one then takes an extra step.
    st.noiseL = st.noiseR = 4294934529u;
    std::vector<double> l = {0.7}, r = {-0.4}, outL(1), outR(1);
    run(st, kWet, l, r, outL, outR);
    EXPECT_EQ(st.gain.gain, 1.0);
    EXPECT_EQ(st.gain.envelope, 0.0);
}

TEST_P(StereoProcessor, WindowsCloseOnTheirLastFrame) {
    // 44100 Hz, B = 0: 78 frames per window.
    StereoState st{};
    st.noiseL = st.noiseR = 4294934529u;
    const std::vector<double> l = widened(noiseAboveGuard(240, 15)), r = widened(noiseAboveGuard(240, 16));
    // One frame per call makes windowPos visible after every frame. It must be 0 after frames 78,
    // 156 and 234 and at no other, so 240 frames cover three closes.
    for (int frame = 1; frame <= 240; ++frame) {
        std::vector<double> il = {l[frame - 1]}, ir = {r[frame - 1]}, ol(1), orr(1);
        run(st, kWet, il, ir, ol, orr);
        EXPECT_EQ(st.gain.windowPos == 0.0, frame % 78 == 0) << frame;
    }
}

TEST_P(StereoProcessor, SampleRatesBelowAFewHertzKeepTheStateFinite) {
    // There a window would come out 0 frames long; one frame is the floor.
    for (double rate : {0.5, 1.0, 3.0}) {
        StereoState st = warmState();
        const std::vector<float> l = noiseAboveGuard(300, 17), r = noiseAboveGuard(300, 18);
        std::vector<float> outL(300), outR(300);
        const float* in[2] = {l.data(), r.data()};
        float* out[2] = {outL.data(), outR.data()};
        // Called directly because run() fixes the rate at 44100.
        processStereoBlockOn(GetParam(), st, rate, ControlSet{0.3f, 0.0f, 0.5f, 1.0f}, in, out, 300);
        EXPECT_TRUE(allFinite(st.gain)) << rate;
        for (int i = 0; i < 300; ++i) ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << rate;
    }
}

}  // namespace
}  // namespace korvane
