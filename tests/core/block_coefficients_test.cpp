#include "block_coefficients.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane {
namespace {

// Values that come out of pow: glibc's are the worked values, to the bit.
// Other C libraries' pow may differ in the last bit (mingw's does for
// pow(0.4, 4)), so there they are held to within a few ulps.
#ifdef __GLIBC__
#define EXPECT_POW_RESULT(actual, expected) EXPECT_EQ(actual, expected)
#else
#define EXPECT_POW_RESULT(actual, expected) EXPECT_DOUBLE_EQ(actual, expected)
#endif

ControlSet withA(float a) { return {a, 0.382f, 0.618f, 1.0f}; }

TEST(BlockCoefficients, ThresholdEndsAndBypassBoundary) {
    struct Case {
        float a;
        double threshold, thresholdRoot;
        bool bypassed;
    } cases[] = {
        {0.0f, 0.618033988749895, 0.7861513777574234, false},
        {1.0f, 4.23606797749979, 2.0581710272714924, true},
    };
    for (const Case& c : cases) {
        const BlockCoefficients k = computeBlockCoefficients(44100.0, withA(c.a));
        EXPECT_POW_RESULT(k.threshold, c.threshold) << c.a;
        EXPECT_POW_RESULT(k.thresholdRoot, c.thresholdRoot) << c.a;
        EXPECT_EQ(k.bypassed, c.bypassed) << c.a;
    }
    // The two floats either side of the bypass limit.
    EXPECT_TRUE(computeBlockCoefficients(44100.0, withA(0.9999870657920837f)).bypassed);
    EXPECT_FALSE(computeBlockCoefficients(44100.0, withA(0.999987006187439f)).bypassed);
    EXPECT_FALSE(computeBlockCoefficients(44100.0, withA(0.99998f)).bypassed);
}

TEST(BlockCoefficients, SquareIsFormedByPow) {
    // For this A, x86-64 glibc's pow(x, 2) and x * x differ in the last bit,
    // and compilers fold pow(x, 2.0) into x * x: the threshold must follow the
    // library's pow whoever compiled it.
    const double x = static_cast<double>(0.531430721282959f) + 0.6180339887498949;
    volatile double two = 2.0;
    const double viaPow = std::pow(x, static_cast<double>(two)) * 1.618033988749895;
    EXPECT_EQ(computeBlockCoefficients(44100.0, withA(0.531430721282959f)).threshold, viaPow);
}

TEST(BlockCoefficients, WorkedExamplesAt44100) {
    const BlockCoefficients b1 = computeBlockCoefficients(44100.0, {0.5f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(b1.overallScale, 1.0);
    EXPECT_EQ(b1.timeDivisor, 2.0);
    EXPECT_EQ(b1.attackSpeed, 5e-05);
    EXPECT_EQ(b1.windowLength, 20000);
    EXPECT_EQ(b1.windowStep, 4.99999995e-05);
    EXPECT_EQ(b1.windowLimit, 0.999950002500375);
    EXPECT_EQ(b1.releaseSpeed, 5e-06);

    const BlockCoefficients b0 = computeBlockCoefficients(44100.0, {0.5f, 0.0f, 0.0f, 1.0f});
    EXPECT_POW_RESULT(b0.attackSpeed, 0.012800000000000002);
    EXPECT_POW_RESULT(1.0 / b0.attackSpeed, 78.12499999999999);
    EXPECT_EQ(b0.windowLength, 78);
    EXPECT_POW_RESULT(b0.releaseSpeed, 0.012800000000000002);

    EXPECT_EQ(computeBlockCoefficients(44100.0, kDefaultControls).windowLength, 535);
}

TEST(BlockCoefficients, SampleRateTable) {
    struct Row {
        double rate, overallScale, timeDivisor;
        int windows[3];
        double release[3];
    } rows[] = {
        {44100, 1, 2, {78, 535, 20000}, {0.0128, 0.00027256, 5e-06}},
        {48000, 1.088435, 1.917568, {81, 558, 19175}, {0.012266, 0.00026118, 5.2149e-06}},
        {88200, 2, 1.451455, {113, 777, 14514}, {0.0088187, 0.00018778, 6.8896e-06}},
        {96000, 2.176871, 1.402888, {119, 817, 14028}, {0.0083827, 0.0001785, 7.1282e-06}},
        {192000, 4.353741, 1.153308, {196, 1344, 11533}, {0.0050984, 0.00010856, 8.6707e-06}},
    };
    const float knobs[3] = {0.0f, 0.382f, 1.0f};
    const float releases[3] = {0.0f, 0.618f, 1.0f};
    for (const Row& r : rows) {
        for (int i = 0; i < 3; ++i) {
            const BlockCoefficients k = computeBlockCoefficients(r.rate, {0.5f, knobs[i], releases[i], 1.0f});
            // The table is printed to 5 significant digits (7 for the scales).
            EXPECT_NEAR(k.overallScale, r.overallScale, 5e-7) << r.rate;
            EXPECT_NEAR(k.timeDivisor, r.timeDivisor, 5e-7) << r.rate;
            EXPECT_EQ(k.windowLength, r.windows[i]) << r.rate << " B index " << i;
            EXPECT_NEAR(k.releaseSpeed / r.release[i], 1.0, 5e-5) << r.rate << " C index " << i;
        }
    }
}

TEST(BlockCoefficients, DryAmountAndModeBoundary) {
    const auto at = [](float d) { return computeBlockCoefficients(44100.0, {1.0f, 0.382f, 0.618f, d}); };
    EXPECT_POW_RESULT(at(0.25f).dryAmount, 0.32577911215314725);
    EXPECT_POW_RESULT(at(0.75f).dryAmount, 0.32577911215314725);
    EXPECT_FALSE(at(0.25f).wetMode);
    EXPECT_TRUE(at(0.75f).wetMode);
    EXPECT_EQ(at(0.5f).dryAmount, 1.0);
    EXPECT_TRUE(at(0.5f).wetMode);
    EXPECT_EQ(at(0.0f).dryAmount, 0.0);
    EXPECT_EQ(at(1.0f).dryAmount, 0.0);
    EXPECT_FALSE(at(0.4999989867210388f).wetMode);
    EXPECT_TRUE(at(0.4999990165233612f).wetMode);
}

TEST(BlockCoefficients, ExtremeSampleRatesKeepAWindowOfAtLeastOneFrame) {
    // Rate 0: timeDivisor infinite, attackSpeed NaN or 0, so the fallback.
    EXPECT_EQ(computeBlockCoefficients(0.0, kDefaultControls).windowLength, 999999);
    EXPECT_EQ(computeBlockCoefficients(0.0, {1.0f, 1.0f, 1.0f, 1.0f}).windowLength, 999999);
    // Below about 3.6 Hz the truncated window would be 0 frames long.
    for (double rate : {0.5, 1.0, 3.0, 1e-300}) {
        const BlockCoefficients k = computeBlockCoefficients(rate, {0.5f, 0.0f, 0.0f, 1.0f});
        EXPECT_EQ(k.windowLength, 1) << rate;
        EXPECT_TRUE(std::isfinite(k.windowStep) && std::isfinite(k.windowLimit)) << rate;
    }
    EXPECT_GT(computeBlockCoefficients(4.0, {0.5f, 0.0f, 0.0f, 1.0f}).windowLength, 0);
}

}  // namespace
}  // namespace korvane
