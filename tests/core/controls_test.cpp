/*
 * Pins the control table to its index order, names, exact default floats and range of 0 to 1, then
 * checks that access by index reaches fields A to D in that order. The clamp for restored values
 * is held to exact bits, because it must change only what lies outside the range.
 */
#include "controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace korvane {
namespace {

// Bits tell -0 from +0, which == treats as equal.
uint32_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(ControlTable, IndexesNamesDefaultsAndRange) {
    const char* names[] = {"Thresh", "Attack", "Release", "Inv/Wet"};
    const double defaults[] = {1.0, 0.38199999928474426, 0.6179999709129333, 1.0};
    ASSERT_EQ(std::size(names), static_cast<std::size_t>(kNumControls));
    for (int i = 0; i < kNumControls; ++i) {
        EXPECT_EQ(kControls[i].index, i);
        EXPECT_STREQ(kControls[i].name, names[i]);
        EXPECT_LE(std::strlen(kControls[i].name), 8u);  // VST parameter text limit
        EXPECT_EQ(static_cast<double>(kControls[i].defaultValue), defaults[i]);
        EXPECT_EQ(controlValue(kDefaultControls, i), kControls[i].defaultValue);
        EXPECT_EQ(kControls[i].minValue, 0.0f);
        EXPECT_EQ(kControls[i].maxValue, 1.0f);
    }
    // The stored defaults of B and C are these exact floats in every build.
    EXPECT_EQ(bitsOf(kDefaultControls.B), 0x3EC39581u);
    EXPECT_EQ(bitsOf(kDefaultControls.C), 0x3F1E353Fu);
}

TEST(ControlTable, FieldsFollowIndexOrder) {
    ControlSet set{};
    for (int i = 0; i < kNumControls; ++i) setControlValue(set, i, 0.1f * static_cast<float>(i + 1));
    EXPECT_EQ(set.A, 0.1f);
    EXPECT_EQ(set.B, 0.2f);
    // Doubling only moves the exponent, so 0.1f times 2 and times 4 are exactly 0.2f and 0.4f.
    // Times 3 has to round, so the expectation repeats the product.
    EXPECT_EQ(set.C, 0.1f * 3.0f);
    EXPECT_EQ(set.D, 0.4f);
    EXPECT_TRUE(isControlIndex(0) && isControlIndex(3));
    EXPECT_FALSE(isControlIndex(-1) || isControlIndex(4));
}

TEST(RestoreClamp, ClampsOnlyOutOfRange) {
    struct Case {
        float in, out;
    } cases[] = {{-0.5f, 0.0f}, {1.5f, 1.0f},    {0.25f, 0.25f},   {1.0f, 1.0f},
                 {0.0f, 0.0f},  {-1e-30f, 0.0f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}};
    // An answer of -0 for -0.5 or -1e-30 would pass ==, but fails here.
    for (const Case& c : cases) EXPECT_EQ(bitsOf(restoreClamp(c.in)), bitsOf(c.out)) << c.in;
    EXPECT_EQ(bitsOf(restoreClamp(-0.0f)), bitsOf(-0.0f));  // kept, not turned into +0
    EXPECT_TRUE(std::isnan(restoreClamp(NAN)));
}

}  // namespace
}  // namespace korvane
