#include "output_shaper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane {
namespace {

BlockCoefficients example(bool wet) {
    BlockCoefficients k{};
    k.threshold = 1.25;
    k.dryAmount = 0.25;
    k.wetMode = wet;
    return k;
}

TEST(OutputShaper, WorkedExamplesInBothModes) {
    struct Case {
        bool wet;
        double out;
    } cases[] = {{true, 0.42631800092097843}, {false, 0.4003180865091903}};
    for (const Case& c : cases) {
        const BlockCoefficients k = example(c.wet);
        EXPECT_EQ(shapeSample(0.5, 0.6, 0.8, k), c.out) << c.wet;
        // Odd in both inputs together: negating them negates the output exactly.
        EXPECT_EQ(shapeSample(-0.5, -0.6, 0.8, k), -c.out) << c.wet;
    }
    // The parts of the examples: with no dry sample the output is the shaped
    // drive alone (0.37500000000000006 in wet mode, 0.3472222222222222 in
    // inverse mode); with no scaled sample the drive is 0 and the output is
    // the dry term alone.
    EXPECT_EQ(shapeSample(0.5, 0.0, 0.8, example(true)), 0.36631800092097844);
    EXPECT_EQ(shapeClamped(0.37500000000000006), 0.36631800092097844);
    EXPECT_EQ(shapeSample(0.5, 0.0, 0.8, example(false)), 0.3403180865091903);
    EXPECT_EQ(shapeClamped(0.3472222222222222), 0.3403180865091903);
    EXPECT_EQ(shapeSample(0.0, 0.6, 0.8, example(true)), 0.059999999999999984);
}

TEST(OutputShaper, PolynomialValues) {
    EXPECT_EQ(shapeClamped(1.0), 0.8474351870578465);
    EXPECT_EQ(shapeClamped(0.5), 0.47961648600254797);
    EXPECT_EQ(shapeClamped(kShaperLimit), 1.0774515376376426);
    EXPECT_EQ(shapeClamped(-kShaperLimit), -1.0774515376376426);
}

TEST(OutputShaper, ClampAndDryBlendExtremes) {
    BlockCoefficients k{};
    k.threshold = 1.0;
    k.wetMode = true;
    k.dryAmount = 0.0;  // D = 1: the output is the shaped drive alone
    EXPECT_EQ(shapeSample(1e9, 123.0, 1.0, k), 1.0774515376376426);
    EXPECT_EQ(shapeSample(-INFINITY, 5.0, 1.0, k), -1.0774515376376426);
    EXPECT_EQ(shapeSample(NAN, 0.0, 1.0, k), 1.0774515376376426);  // NaN drive clamps to +limit
    k.dryAmount = 1.0;                                             // D = 0.5: no drive, the dry sample exactly
    for (double dry : {0.3, -0.77, 1e-20, 5.0}) EXPECT_EQ(shapeSample(0.9, dry, 0.5, k), dry);
    EXPECT_TRUE(std::isnan(shapeSample(0.0, NAN, 0.5, k)));
    k.wetMode = false;
    k.dryAmount = 0.0;  // D = 0: inverse mode, no dry term
    EXPECT_EQ(shapeSample(0.5, 99.0, 0.8, k), shapeSample(0.5, 0.0, 0.8, k));
    EXPECT_EQ(shapeSample(0.5, 99.0, 0.8, k), shapeClamped(((0.5 / 1.1) * 1.0) / 0.8));
}

}  // namespace
}  // namespace korvane
