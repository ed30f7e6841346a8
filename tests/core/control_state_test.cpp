/*
 * Stores the four controls as 16 bytes and reads them back, checking the exact byte layout.
 * Decoding clamps what it reads, and it refuses a null pointer or too few bytes without touching
 * the caller's controls.
 */
#include "control_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "exact_math.h"

namespace korvane {
namespace {

TEST(ControlState, DefaultsAsLittleEndianFloatsInTableOrder) {
    // Low byte first: 1.0f is 0x3F800000, stored as 00 00 80 3F, and the 0.382f of B is
    // 0x3EC39581, stored as 81 95 C3 3E.
    const ControlStateBytes expected = {0x00, 0x00, 0x80, 0x3F, 0x81, 0x95, 0xC3, 0x3E,
                                        0x3F, 0x35, 0x1E, 0x3F, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(encodeControlState(kDefaultControls), expected);
    ControlSet decoded{};
    ASSERT_TRUE(decodeControlState(expected.data(), expected.size(), decoded));
    for (int i = 0; i < kNumControls; ++i)
        EXPECT_EQ(floatBits(controlValue(decoded, i)), floatBits(kControls[i].defaultValue)) << i;
}

TEST(ControlState, DecodeClampsEachValueAndReadsOnlyTheState) {
    const ControlSet saved = {-0.5f, 1.5f, 0.25f, NAN};
    std::vector<uint8_t> bytes;
    for (uint8_t b : encodeControlState(saved)) bytes.push_back(b);
    bytes.push_back(0xFF);  // past the state: ignored
    ControlSet decoded{};
    ASSERT_TRUE(decodeControlState(bytes.data(), bytes.size(), decoded));
    EXPECT_EQ(decoded.A, 0.0f);
    EXPECT_EQ(decoded.B, 1.0f);
    EXPECT_EQ(decoded.C, 0.25f);
    // NaN lies on neither side of the range, so the clamp lets it through and it stays in the
    // control.
    EXPECT_TRUE(std::isnan(decoded.D));
}

TEST(ControlState, ShortOrMissingDataLeavesTheControlsAlone) {
    const ControlStateBytes bytes = encodeControlState({0.1f, 0.2f, 0.3f, 0.4f});
    // One byte short must fail as a whole, even though the first three floats could still be read.
    for (std::size_t size : {std::size_t{0}, std::size_t{4}, kControlStateBytes - 1}) {
        ControlSet controls = kDefaultControls;
        EXPECT_FALSE(decodeControlState(bytes.data(), size, controls)) << size;
        EXPECT_EQ(encodeControlState(controls), encodeControlState(kDefaultControls)) << size;
    }
    ControlSet controls = kDefaultControls;
    EXPECT_FALSE(decodeControlState(nullptr, kControlStateBytes, controls));
    EXPECT_EQ(encodeControlState(controls), encodeControlState(kDefaultControls));
}

}  // namespace
}  // namespace korvane
