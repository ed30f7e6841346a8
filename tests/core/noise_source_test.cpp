#include "noise_source.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "floating_point_guard.h"

namespace korvane {
namespace {

TEST(NoiseSource, XorshiftSteps) {
    struct Case {
        uint32_t from, to;
    } cases[] = {{1u, 270369u}, {4294967255u, 10937717u}};
    for (const Case& c : cases) {
        NoiseState s = c.from;
        EXPECT_EQ(stepNoise(s), c.to);
        EXPECT_EQ(s, c.to);
    }
}

TEST(NoiseSource, SeedingNegatesAndRejectsZero) {
    std::vector<int> draws = {0, 5};
    size_t next = 0;
    NoiseState s = 0;
    seedNoise(s, [&] { return draws[next++]; });
    EXPECT_EQ(s, 4294967291u);
    EXPECT_EQ(next, 2u);
    for (int r : {1, 32767, 2147483647}) {
        seedNoise(s, [r] { return r; });
        EXPECT_EQ(s, 0u - static_cast<uint32_t>(r));
        EXPECT_GE(s, kMinimumSeed);
    }
}

TEST(NoiseSource, SeedingDrawsFromTheCLibrary) {
    std::srand(7);
    const int first = std::rand();
    std::srand(7);
    NoiseState s = 0;
    seedNoise(s);
    EXPECT_EQ(s, 0u - static_cast<uint32_t>(first));
}

TEST(NoiseSource, PairReStepsTheRightWhenClose) {
    // Pick post-step states by stepping backwards is awkward; instead search
    // seeds whose stepped difference hits the boundary cases.
    struct Case {
        uint32_t diff;  // noiseL - noiseR after both ordinary steps
        bool reStep;
    } cases[] = {{0x3FFFFFFFu, true}, {0x40000000u, false}, {0u, true},
                 {0xC0000001u, true}, {0xC0000000u, false}, {0x80000000u, false}};
    for (const Case& c : cases) {
        NoiseState l = 0x12345678u, r = 0;
        NoiseState steppedL = l;
        stepNoise(steppedL);
        // Find an r whose step lands at steppedL - diff: xorshift is a
        // bijection, so invert it by stepping its inverse numerically.
        const uint32_t target = steppedL - c.diff;
        // Inverse of x ^= x << 5, x ^= x >> 17, x ^= x << 13 (applied in reverse).
        uint32_t x = target;
        {
            uint32_t y = x;
            for (int i = 0; i < 7; ++i) y = x ^ (y << 5);
            x = y;
            y = x;
            for (int i = 0; i < 2; ++i) y = x ^ (y >> 17);
            x = y;
            y = x;
            for (int i = 0; i < 3; ++i) y = x ^ (y << 13);
            x = y;
        }
        r = x;
        NoiseState check = r;
        ASSERT_EQ(stepNoise(check), target);
        stepNoisePair(l, r);
        EXPECT_EQ(l, steppedL);
        NoiseState expected = target;
        if (c.reStep) stepNoise(expected);
        EXPECT_EQ(r, expected) << std::hex << c.diff;
    }
}

TEST(NoiseSource, DenormalGuardBoundary) {
    const uint32_t s = 3000000000u;
    const double replacement = 3000000000.0 * 1.18e-17;
    struct Case {
        double in, out;
    } cases[] = {{0.0, replacement},      {-0.0, replacement},  {-1e-30, replacement},
                 {1.17e-23, replacement}, {1.18e-23, 1.18e-23}, {-1.18e-23, -1.18e-23},
                 {1e-20, 1e-20},          {INFINITY, INFINITY}, {-0.5, -0.5}};
    for (const Case& c : cases) EXPECT_EQ(guardDenormal(c.in, s), c.out) << c.in;
    EXPECT_TRUE(std::isnan(guardDenormal(NAN, s)));
    EXPECT_EQ(guardDenormal(0.0, 0xFFFFFFFFu), 4294967295.0 * 1.18e-17);
}

TEST(NoiseSource, FloatExponentScaleMatchesFrexpAndLdexp) {
    for (float f : {1.0f, 0.75f, -3.5f, 1e-38f, 1e-45f, 3e-41f, FLT_MAX, -FLT_MIN, 0.0f, -0.0f, 123456.7f}) {
        int e = 0;
        std::frexp(f, &e);
        for (int offset : {62, 0, -874, 895, -2})
            EXPECT_EQ(floatExponentScale(f, offset), std::ldexp(1.0, e + offset)) << f;
    }
    // Infinities and NaN get a finite scale, which keeps a dithered sum as it is.
    for (float f : {INFINITY, -INFINITY, NAN}) EXPECT_TRUE(std::isfinite(floatExponentScale(f, 62))) << f;
}

TEST(NoiseSource, DitherNeverMovesAFloatValueAndMarksZero) {
    for (uint32_t s : {1u, 2147483647u, 4294967295u, 123456789u}) {
        for (float f : {0.5f, -0.3f, 1.0f, 1e-30f, 7e-39f, 65504.0f}) {
            EXPECT_EQ(static_cast<float>(addFloatDither(f, s)), f) << f << " " << s;
            EXPECT_EQ(static_cast<float>(addFloatDitherExtended(f, s)), f) << f << " " << s;
        }
    }
    // The float of y is zero: e = 0 and the term survives into the float.
    const uint32_t s = 4294967295u;
    const double term = (4294967295.0 - 2147483647.0) * 3.553e-44 * std::ldexp(1.0, 62);
    EXPECT_EQ(addFloatDither(0.0, s), term);
    EXPECT_EQ(static_cast<float>(addFloatDither(1e-50, s)), static_cast<float>(1e-50 + term));
    EXPECT_GT(static_cast<float>(addFloatDither(0.0, s)), 0.0f);
    EXPECT_EQ(addFloatDither(0.0, 2147483647u), 0.0);  // the zero-centred state adds nothing
    EXPECT_TRUE(std::isnan(addFloatDither(NAN, s)));
    EXPECT_EQ(addFloatDither(-INFINITY, s), -INFINITY);
}

TEST(NoiseSource, ExtendedDitherRoundsOnce) {
    // A double just beside a float rounding boundary: the extended form adds
    // the term before rounding to double, so it can differ from the double form.
    const uint32_t s = 4000000000u;
    const double y = 1.0 + std::ldexp(1.0, -24);  // exactly half-way between two floats
    const double viaDouble = addFloatDither(y, s);
    const ExtendedFloat t = std::ldexp(static_cast<ExtendedFloat>(ditherBase(s)) * kDitherScaleExtended, 1 + 62);
    EXPECT_EQ(addFloatDitherExtended(y, s), static_cast<double>(static_cast<ExtendedFloat>(y) + t));
    EXPECT_GT(viaDouble, y);
    EXPECT_GT(static_cast<float>(addFloatDitherExtended(y, s)), 1.0f);  // tie broken upward by the dither
}

uint32_t bitsOfFloat(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The mono dither in the platform's widest type (noise_source.h). The x87
// form rounds the sum to 64 bits and then to double: where the sum lies
// within 2^-64 of the point half-way between two doubles, that second
// rounding is a tie and can land on the other side of a float's rounding
// boundary. binary128 and double round once there. Rows: a y one double
// below or above a float rounding boundary with a term of about half a
// double step, and a y exactly on the boundary, where every form agrees.
TEST(NoiseSource, MonoDitherFollowsThePlatformsWidestType) {
    struct Case {
        double y;
        uint32_t s;
        uint32_t inDouble, inX87, inBinary128;  // the float's bits in each form
    };
    const Case cases[] = {
        {0x1.000002fffffffp+0, 2486104100u, 0x3f800001u, 0x3f800002u, 0x3f800001u},  // x87 rounds up
        {0x1.0000010000001p+0, 1808697772u, 0x3f800001u, 0x3f800000u, 0x3f800001u},  // x87 rounds down
        {0x1.000002fffffffp+0, 2486104099u, 0x3f800001u, 0x3f800001u, 0x3f800001u},
        {0x1.000001p+0, 4000000000u, 0x3f800001u, 0x3f800001u, 0x3f800001u},
        {0x1.000001p+0, 1u, 0x3f800000u, 0x3f800000u, 0x3f800000u},
    };
    const FloatingPointGuard fpGuard;  // extended steps at 64 bits on x86
    for (const Case& c : cases) {
        uint32_t expected = 0;
        switch (kExtendedSignificandBits) {
            case 53: expected = c.inDouble; break;
            case 64: expected = c.inX87; break;
            case 113: expected = c.inBinary128; break;
            default: FAIL() << "no expectation for a " << kExtendedSignificandBits << "-bit widest type";
        }
        EXPECT_EQ(bitsOfFloat(static_cast<float>(addFloatDitherExtended(c.y, c.s))), expected)
            << std::hexfloat << c.y << " " << c.s;
    }
}

TEST(NoiseSource, DitherKeepsTheNearestFloatOnlyWhereItCannotMove) {
    const FloatingPointGuard fpGuard;  // extended steps at 64 bits, as in the processors
    const uint32_t states[] = {1u, 2147483646u, 2147483647u, 2147483648u, 3000000000u, 4294967295u, 123456789u};
    int moved = 0, kept = 0;
    for (float f : {1.0f, 1.5f, -0.75f, 3e-5f, FLT_MIN, 1e-40f, 4e-45f, FLT_MAX, 0.99999994f, -65504.0f}) {
        for (float neighbour : {std::nextafter(f, 0.0f), std::nextafter(f, 2.0f * f)}) {
            if (std::isinf(neighbour)) continue;
            const double midpoint = 0.5 * (static_cast<double>(f) + static_cast<double>(neighbour));  // exact
            for (int k = -40; k <= 40; ++k) {
                // Doubles a few units of the last place beside the midpoint, and some far off.
                const double step = std::ldexp(std::fabs(midpoint), -52) * (std::abs(k) > 30 ? 1 << 20 : 1);
                const double y = midpoint + k * step;
                const bool keeps = ditherKeepsNearestFloat(y);
                float left = 0.0f, right = 0.0f;
                const int pair = ditherKeepsNearestFloat(DoublePair::of(y, -y), left, right);
                EXPECT_EQ(pair, (keeps ? 1 : 0) | (ditherKeepsNearestFloat(-y) ? 2 : 0)) << y;
                EXPECT_EQ(bitsOfFloat(left), bitsOfFloat(static_cast<float>(y)));
                EXPECT_EQ(bitsOfFloat(right), bitsOfFloat(static_cast<float>(-y)));
                for (uint32_t s : states) {
                    const float dithered = static_cast<float>(addFloatDitherExtended(y, s));
                    if (keeps) {
                        ++kept;
                        EXPECT_EQ(bitsOfFloat(dithered), bitsOfFloat(static_cast<float>(y))) << y << " " << s;
                    } else if (bitsOfFloat(dithered) != bitsOfFloat(static_cast<float>(y))) {
                        ++moved;
                    }
                }
            }
        }
    }
    EXPECT_GT(moved, 0);  // beside a midpoint the extended steps do change the float
    EXPECT_GT(kept, 0);
    // Zero, infinite and NaN floats of y are left to the extended steps.
    for (double y : {0.0, -1e-50, 1e300, static_cast<double>(INFINITY), static_cast<double>(NAN)})
        EXPECT_FALSE(ditherKeepsNearestFloat(y)) << y;
}

}  // namespace
}  // namespace korvane
