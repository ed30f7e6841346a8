#include "gain_computer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace korvane {
namespace {

// The input scaling of one channel's dry sample, as the frame loops form it
// from the run's quotients (gainsAhead): in wet mode by the previous gain
// over the threshold (quotient first), otherwise divided by the threshold.
double scaleInput(double x, const BlockCoefficients& k, double gain) {
    return k.wetMode ? x * (gain / k.threshold) : x / k.threshold;
}

// One frame of the gain computer from the core's steps, in the order the
// frame loops take them (they work out a run's gains ahead instead). Returns
// and stores the new gain.
template <bool kCeilingIsANumber = false>
double updateGain(GainState& g, double peak, const BlockCoefficients& k) {
    followPeak<kCeilingIsANumber>(g, peak, ceilingFor(g.gain, k), k);
    g.windowPos = k.windowStep + g.windowPos;
    if (g.windowPos > k.windowLimit) closeWindow(g);
    g.gain = gainAt(g.windowPos, g);
    return g.gain;
}

// Hand-made coefficients that put t at exactly 0.5 after one step.
BlockCoefficients halfStep() {
    BlockCoefficients k{};
    k.windowStep = 0.25;
    k.windowLimit = 0.9;
    k.releaseSpeed = 1.0;
    k.thresholdRoot = 1.0;
    return k;
}

TEST(GainComputer, CurveCountsTheMiddlePointTwice) {
    struct Case {
        double pointOld, pointMid, pointNew, curve;
    } cases[] = {
        {0.0, 0.0, 0.5, 0.125},   // the plain quadratic Bezier agrees here
        {0.0, 0.5, 0.0, 0.75},    // ... but would give 0.25 here
        {0.0, 1.0, 0.0, 0.9999},  // at or past 0.9999 the gain floors
        {5.0, 5.0, 5.0, 0.9999},
    };
    for (const Case& c : cases) {
        GainState g{c.pointNew, c.pointMid, c.pointOld, 0.0, 0.25, 0.0, 1.0};
        const double gain = updateGain(g, 0.0, halfStep());
        EXPECT_EQ(g.windowPos, 0.5);
        EXPECT_EQ(gain, 1.0 - c.curve) << c.pointOld << " " << c.pointMid << " " << c.pointNew;
        EXPECT_EQ(g.gain, gain);
    }
}

TEST(GainComputer, FirstFrameGivesGainOfExactlyOne) {
    for (bool wet : {true, false}) {
        const BlockCoefficients k = computeBlockCoefficients(44100.0, {0.2f, 0.0f, 0.5f, wet ? 1.0f : 0.0f});
        for (double x : {0.0, 0.7, -3.0, 1e6}) {
            GainState g{};
            const double scaled = scaleInput(x, k, g.gain);
            if (wet) {
                EXPECT_EQ(scaled, 0.0);
            }
            EXPECT_EQ(updateGain(g, std::fabs(scaled), k), 1.0);
            EXPECT_EQ(g.envelope, 0.0);
        }
    }
}

TEST(GainComputer, WindowsCloseOnTheirLastFrame) {
    const BlockCoefficients k = computeBlockCoefficients(44100.0, {0.3f, 0.0f, 0.5f, 1.0f});
    ASSERT_EQ(k.windowLength, 78);
    GainState g{};
    std::vector<int> closes;
    for (int frame = 1; frame <= 240; ++frame) {
        const double scaled = scaleInput(0.5, k, g.gain);
        updateGain(g, std::fabs(scaled), k);
        if (g.windowPos == 0.0) {
            closes.push_back(frame);
            // On a closing frame t = 0 and the curve is pointOld + pointMid.
            EXPECT_EQ(g.gain, 1.0 - std::fmin(g.pointOld + g.pointMid, 0.9999));
        }
    }
    EXPECT_EQ(closes, (std::vector<int>{78, 156, 234}));
}

TEST(GainComputer, NanPeakIsPassedOver) {
    const BlockCoefficients k = computeBlockCoefficients(44100.0, {0.3f, 0.2f, 0.5f, 1.0f});
    GainState a{}, b{};
    for (int frame = 0; frame < 300; ++frame) {
        const double right = 0.5 * std::sin(frame * 0.05);
        // Left NaN on the one side, left 0 on the other: the stereo detector
        // takes fmax of the magnitudes, which passes the NaN over.
        const double peakA = std::fmax(std::fabs(scaleInput(NAN, k, a.gain)), std::fabs(scaleInput(right, k, a.gain)));
        const double peakB = std::fmax(std::fabs(scaleInput(0.0, k, b.gain)), std::fabs(scaleInput(right, k, b.gain)));
        updateGain(a, peakA, k);
        updateGain(b, peakB, k);
    }
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // NaN on every channel: fmin(NaN, ceiling) is the ceiling; the state stays finite.
    GainState g{};
    for (int frame = 0; frame < 300; ++frame) updateGain(g, NAN, k);
    for (double v : {g.pointNew, g.pointMid, g.pointOld, g.windowSum, g.windowPos, g.envelope, g.gain})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(GainComputer, InfiniteInputIsHeldByTheCeiling) {
    const BlockCoefficients k = computeBlockCoefficients(44100.0, {0.3f, 0.2f, 0.5f, 0.2f});
    GainState g{};
    for (int frame = 0; frame < 2000; ++frame) {
        updateGain(g, std::fabs(scaleInput(frame % 2 ? INFINITY : -INFINITY, k, g.gain)), k);
        EXPECT_GE(g.gain, 1.0 - 0.9999);
        EXPECT_LE(g.gain, 1.0);
        EXPECT_LE(g.envelope, k.thresholdRoot * 0.6180339887498949);
    }
}

TEST(GainComputer, CeilingStaysANumberOnlyForFiniteRootsAndSaneStates) {
    const BlockCoefficients k = computeBlockCoefficients(44100.0, {0.3f, 0.382f, 0.618f, 1.0f});
    const GainState fresh{};
    EXPECT_TRUE(ceilingStaysANumber(fresh, k));
    EXPECT_FALSE(ceilingStaysANumber(fresh, computeBlockCoefficients(44100.0, {NAN, 0.382f, 0.618f, 1.0f})));
    for (double bad : {static_cast<double>(NAN), static_cast<double>(INFINITY), -1.0}) {
        GainState g{};
        g.envelope = bad;
        EXPECT_FALSE(ceilingStaysANumber(g, k)) << bad;
    }
    GainState pastTheWindow{};
    pastTheWindow.windowPos = 1.5;
    EXPECT_FALSE(ceilingStaysANumber(pastTheWindow, k));
    // Where it holds, the one-instruction envelope gives the general one's bits.
    GainState a{0.1, 0.2, 0.05, 0.01, 0.4, 0.3, 0.8}, b = a;
    for (double peak : {0.5, static_cast<double>(NAN), 0.0, 3.0, static_cast<double>(INFINITY)}) {
        updateGain<true>(a, peak, k);
        updateGain<false>(b, peak, k);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << peak;
    }
}

}  // namespace
}  // namespace korvane
