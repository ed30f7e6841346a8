/*
 * Holds the project's own minimum, maximum, clamp, conversion and exponent helpers to the C
 * library or to exact values, mostly bit for bit. The operands include both zeros, subnormals,
 * infinities and NaNs, where a quick min or max form is most likely to part from the C rule. The
 * two-lane DoublePair forms are then held to the scalar ones.
 */
#include "exact_math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "double_pair.h"

namespace korvane {
namespace {

// The base pattern is a quiet NaN of the wanted sign, and the payload is ORed into its low bits.
// Payloads 1 and 2 make the two NaN operands distinguishable.
double nanWithPayload(uint64_t payload, bool negative) {
    return doubleFromBits((negative ? 0xFFF8000000000000u : 0x7FF8000000000000u) | payload);
}

// Operands that exercise every branch of the C rule.
const double kOperands[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            2.5,
                            -2.5,
                            1e-310,
                            -1e-310,
                            DBL_MAX,
                            INFINITY,
                            -INFINITY,
                            nanWithPayload(1, false),
                            nanWithPayload(2, true)};

// Read through a volatile so that no compiler folds the library calls.
double opaque(double v) {
    volatile double held = v;
    return held;
}

TEST(ExactMath, FminFmaxFollowTheCLibrary) {
    for (double xi : kOperands) {
        for (double yi : kOperands) {
            const double x = opaque(xi);
            const double y = opaque(yi);
            // C libraries differ on a +0/-0 tie (the signal path only ever
            // compares +0 with +0) and on which of two NaNs they return.
            const bool signedZeroTie = x == 0.0 && y == 0.0 && std::signbit(x) != std::signbit(y);
            const bool twoNaNs = std::isnan(x) && std::isnan(y);
            if (signedZeroTie) {
                // -0.0 == 0.0 holds, so this accepts a zero of either sign.
                EXPECT_EQ(fminC(x, y), 0.0);
                EXPECT_EQ(fmaxC(x, y), 0.0);
            } else if (twoNaNs) {
                EXPECT_TRUE(std::isnan(fminC(x, y)));
                EXPECT_TRUE(std::isnan(fmaxC(x, y)));
            } else {
                // When just one operand is NaN, the C rule returns the other one, so the bits are
                // still fully determined.
                EXPECT_EQ(doubleBits(fminC(x, y)), doubleBits(std::fmin(x, y))) << x << " " << y;
                EXPECT_EQ(doubleBits(fmaxC(x, y)), doubleBits(std::fmax(x, y))) << x << " " << y;
                // Only the second operand has to be a number. x may still be NaN: with x NaN and y
                // 2.5, both short forms must answer 2.5.
                if (!std::isnan(y)) {  // the one-instruction forms
                    EXPECT_EQ(doubleBits(fminNotNaN(x, y)), doubleBits(std::fmin(x, y))) << x << " " << y;
                    EXPECT_EQ(doubleBits(fmaxNotNaN(x, y)), doubleBits(std::fmax(x, y))) << x << " " << y;
                }
            }
            // The two-lane forms give each lane the scalar answer.
            const DoublePair lo = fminC(DoublePair::of(x, y), DoublePair::of(y, x));
            const DoublePair hi = fmaxC(DoublePair::of(x, y), DoublePair::of(y, x));
            // Zero ties and NaN pairs are included here: the library is no reference for them, but
            // pair and scalar must still pick the same zero or the same NaN.
            EXPECT_EQ(doubleBits(lo.left()), doubleBits(fminC(x, y)));
            EXPECT_EQ(doubleBits(lo.right()), doubleBits(fminC(y, x)));
            EXPECT_EQ(doubleBits(hi.left()), doubleBits(fmaxC(x, y)));
            EXPECT_EQ(doubleBits(hi.right()), doubleBits(fmaxC(y, x)));
        }
    }
}

TEST(ExactMath, ClampTakesTheUpperLimitFirst) {
    const double lim = 2.305929007734908;
    for (double xi : kOperands) {
        const double x = opaque(xi);
        // The order decides what NaN becomes: fmin(NaN, lim) is lim, and fmax keeps it, so NaN
        // clamps to +lim. With the lower limit first it would end at -lim. The same holds for -x
        // in the right lane.
        const double expected = std::fmax(std::fmin(x, lim), -lim);
        EXPECT_EQ(doubleBits(clampC(x, -lim, lim)), doubleBits(expected)) << x;
        const DoublePair pair = clampC(DoublePair::of(x, -x), -lim, lim);
        EXPECT_EQ(doubleBits(pair.left()), doubleBits(expected)) << x;
        EXPECT_EQ(doubleBits(pair.right()), doubleBits(std::fmax(std::fmin(-x, lim), -lim))) << x;
    }
}

TEST(ExactMath, PowersOfTwoAndUnsignedConversionAreExact) {
    // -1022 and 1023 are the ends of a double's normal exponent range.
    for (int n : {-1022, -86, -1, 0, 1, 62, 190, 1023}) EXPECT_EQ(powerOfTwo(n), std::ldexp(1.0, n)) << n;
    // 2147483648 is the first value whose top bit is set, which a signed conversion would read as
    // negative. Of v and ~v exactly one has that bit, so each pair tests both halves of the range
    // at once.
    for (uint32_t v : {0u, 1u, 16386u, 2147483647u, 2147483648u, 4294967295u}) {
        EXPECT_EQ(unsignedToDouble(v), static_cast<double>(v)) << v;
        const DoublePair pair = DoublePair::ofUnsigned(v, ~v);
        EXPECT_EQ(pair.left(), static_cast<double>(v));
        EXPECT_EQ(pair.right(), static_cast<double>(~v));
    }
}

TEST(ExactMath, FloatExponentScaleOfEachLane) {
    for (float f : {1.0f, 0.75f, -3.5f, 1e-38f, 1e-45f, 3e-41f, FLT_MAX, -FLT_MIN, 0.0f, -0.0f}) {
        // 0.99999997 rounds up to the float 1.0, whose exponent is 1.
        for (double y : {static_cast<double>(f), 0.99999999}) {
            // The pair form takes doubles, so it must narrow them to float itself before reading
            // the exponent, and the sign of the right lane must not leak into it.
            const DoublePair pair = floatExponentScale(DoublePair::of(y, -y), 62);
            EXPECT_EQ(pair.left(), floatExponentScale(static_cast<float>(y), 62)) << y;
            EXPECT_EQ(pair.right(), floatExponentScale(static_cast<float>(-y), 62)) << y;
        }
    }
    // As a double, 0.99999999 has exponent 0 and would give 1.0. Narrowed to the float 1.0 it has
    // exponent 1, and 2 to the power 1 + 0 is 2.0.
    EXPECT_EQ(floatExponentScale(static_cast<float>(0.99999999), 0), 2.0);
    const DoublePair special = floatExponentScale(DoublePair::of(INFINITY, NAN), 62);
    // Infinity and NaN have no ordinary exponent. No particular scale is expected for them, only a
    // finite one.
    EXPECT_TRUE(std::isfinite(special.left()));
    EXPECT_TRUE(std::isfinite(special.right()));
}

// The comparison is of the magnitude and is strict: -1e-30 becomes 7, while 1.18e-23 and -1.18e-23
// equal the limit and stay. -0.5 stays too, though a signed comparison would replace it. NaN
// compares false and is kept.
TEST(ExactMath, ReplaceIfBelowKeepsNaNAndTheLimit) {
    struct Case {
        double x, out;
    } cases[] = {{0.0, 7.0},           {-0.0, 7.0}, {-1e-30, 7.0}, {1.18e-23, 1.18e-23}, {-1.18e-23, -1.18e-23},
                 {INFINITY, INFINITY}, {-0.5, -0.5}};
    for (const Case& c : cases) {
        EXPECT_EQ(replaceIfBelow(c.x, 1.18e-23, 7.0), c.out) << c.x;
        EXPECT_EQ(replaceIfBelow(DoublePair::of(c.x, 1.0), 1.18e-23, DoublePair::both(7.0)).left(), c.out);
    }
    EXPECT_TRUE(std::isnan(replaceIfBelow(NAN, 1.18e-23, 7.0)));
    EXPECT_TRUE(std::isnan(replaceIfBelow(DoublePair::of(1.0, NAN), 1.18e-23, DoublePair::both(7.0)).right()));
}

}  // namespace
}  // namespace korvane
