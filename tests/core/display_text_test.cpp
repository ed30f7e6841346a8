// Typed text read back as a number: never a value that is not finite, zero
// digits read as zero whatever the exponent, numbers beyond a double's range
// refused; and the clamp into 0..1 that the shells apply.
#include "display_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using korvane::parseDisplayText;
using korvane::parseNormalizedText;

struct Case {
    std::string text;
    bool read;
    double value;  // when read; its sign is compared too
};

void expectReads(bool (*parse)(const char*, double&), const Case& c) {
    double value = -7.0;
    const bool read = parse(c.text.c_str(), value);
    EXPECT_EQ(read, c.read);
    if (!c.read) {
        EXPECT_EQ(value, -7.0) << "untouched";
        return;
    }
    EXPECT_TRUE(std::isfinite(value)) << value;
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(std::signbit(value), std::signbit(c.value));
}

TEST(ParseDisplayText, EveryValueIsFinite) {
    const std::string zeros(400, '0'), nines(400, '9');
    const Case cases[] = {
        // Zero digits with an exponent that overflows a power of ten.
        {"0e400", true, 0.0},
        {"0.0e999", true, 0.0},
        {"-0e9999", true, -0.0},
        {zeros + "e500", true, 0.0},
        {"0." + zeros + "e99999", true, 0.0},
        {"+0E+400", true, 0.0},
        // Beyond a double's range: refused, whatever the sign.
        {"1e400", false, 0},
        {"-1e400", false, 0},
        {"1.8e308", false, 0},
        {nines, false, 0},
        {"1e99999", false, 0},
        // Below it: zero.
        {"1e-400", true, 0.0},
        {"-1e-99999", true, -0.0},
        {"0." + zeros + "1", true, 0.0},
        // Plain numbers read as before.
        {"1e22", true, 1e22},
        {"0.25", true, 0.25},
        {" -2.5E-01 ", true, -0.25},
        {"12.50000", true, 12.5},
        {"1e", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        expectReads(parseDisplayText, c);
    }
    // Just inside the range: read, and finite.
    for (const std::string& text : {std::string("1.7e308"), nines.substr(0, 308), "-" + nines.substr(0, 300)}) {
        double value = 0.0;
        EXPECT_TRUE(parseDisplayText(text.c_str(), value)) << text.substr(0, 40);
        EXPECT_TRUE(std::isfinite(value)) << text.substr(0, 40);
    }
}

TEST(ParseNormalizedText, ClampsIntoTheRangeAndRefusesWhatIsNoNumber) {
    const Case cases[] = {
        // The smallest float at or above: the nearest, 0.38199898600578308, shows as "0.381998".
        {"0.381999", true, 0.38199901580810547},
        {"0.008009", true, 0.0080090006813406944},
        {"1", true, 1.0},
        {"1.5", true, 1.0},
        {"1e300", true, 1.0},
        {"-0.5", true, 0.0},
        {"-0", true, 0.0},
        {"-0e9999", true, 0.0},
        {"0e400", true, 0.0},
        {"1e-400", true, 0.0},
        {"1e400", false, 0},
        {"-1e400", false, 0},
        {"", false, 0},
        {"0,5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expectReads(parseNormalizedText, c);
    }
}

}  // namespace
