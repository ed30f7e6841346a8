// The product identity: each format's packing of a version, and the
// configured version's text and numbers as one version.
#include "product_identity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace korvane::product;

TEST(ProductIdentity, EachFormatPacksAVersionItsOwnWay) {
    const struct {
        Version version;
        int32_t vst;
        uint32_t audioUnit;
        int lv2Minor;  // at port revision 0
        int lv2Micro;
    } cases[] = {
        {{1, 0, 0}, 1000, 0x00010000u, 2, 0},   {{1, 0, 1}, 1001, 0x00010001u, 2, 1},
        {{1, 2, 3}, 1203, 0x00010203u, 42, 3},  {{1, 9, 99}, 1999, 0x00010963u, 182, 99},
        {{2, 0, 0}, 2000, 0x00020000u, 202, 0}, {{12, 3, 45}, 12345, 0x000C032Du, 2262, 45},
    };
    for (const auto& c : cases) {
        const std::string v = std::to_string(c.version.major) + "." + std::to_string(c.version.minor) + "." +
                              std::to_string(c.version.patch);
        EXPECT_EQ(vstVendorVersion(c.version), c.vst) << v;
        EXPECT_EQ(audioUnitVersion(c.version), c.audioUnit) << v;
        EXPECT_EQ(lv2MinorVersion(c.version, 0), c.lv2Minor) << v;
        EXPECT_EQ(lv2MicroVersion(c.version), c.lv2Micro) << v;
        // Each port revision a release above the last; the last below the
        // next minor version's first.
        for (int revision = 0; revision < 10; ++revision) {
            EXPECT_EQ(lv2MinorVersion(c.version, revision), c.lv2Minor + 2 * revision) << v;
            EXPECT_EQ(lv2MinorVersion(c.version, revision) % 2, 0) << v << ": an even LV2 minor version is a release";
        }
        if (c.version.minor < 9) {
            EXPECT_LT(lv2MinorVersion(c.version, 9), lv2MinorVersion({c.version.major, c.version.minor + 1, 0}, 0))
                << v;
        }
        EXPECT_LT(lv2MinorVersion(c.version, 9), lv2MinorVersion({c.version.major + 1, 0, 0}, 0)) << v;
    }
}

TEST(ProductIdentity, VersionTextAndNumbersAgree) {
    EXPECT_EQ(std::string(kVersionText), std::to_string(kVersion.major) + "." + std::to_string(kVersion.minor) + "." +
                                             std::to_string(kVersion.patch));
}

}  // namespace
