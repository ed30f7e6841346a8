// What only the component entry has (Component Manager era build): calls
// short of their arguments are refused, CanDo and the version selector are
// answered, and a closed instance has no object left. (What every way in
// shares is in ways_in_test.cpp.)
#include <gtest/gtest.h>

#include "au_host.h"
#include "component_calls.h"
#include "component_entry.h"
#include "korvane_mono.h"
#include "product_identity.h"

namespace au_test {
namespace {

std::unique_ptr<UnitCalls> entryCalls() { return callsFor(WayIn::kComponentEntry); }

class ComponentDispatchTest : public ::testing::Test {};

TEST_F(ComponentDispatchTest, CallsWithoutTheirArgumentsAreRefused) {
    Host host(entryCalls());
    ASSERT_EQ(host.open(), noErr);
    ComponentCalls& entry = host.calls<ComponentCalls>();
    float value = 0.0f;
    // Three of the four arguments: the fourth lies beyond the stated size.
    EXPECT_EQ(entry.call(kAudioUnitGetParameterSelect, {0, kAudioUnitScope_Global, 0}), paramErr);
    EXPECT_EQ(
        entry.call(kAudioUnitGetParameterSelect, {0, kAudioUnitScope_Global, 0, reinterpret_cast<intptr_t>(&value)}),
        noErr);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(KorvaneMonoEntry(nullptr, host.unit<KorvaneMono>()), paramErr);
}

TEST_F(ComponentDispatchTest, AnswersCanDoAndRejectsUnknownSelectors) {
    Host host(entryCalls());
    ASSERT_EQ(host.open(), noErr);
    ComponentCalls& entry = host.calls<ComponentCalls>();
    EXPECT_EQ(entry.call(kComponentCanDoSelect, {kAudioUnitRenderSelect}), 1);
    EXPECT_EQ(entry.call(kComponentCanDoSelect, {kAudioUnitScheduleParametersSelect}), 1);
    EXPECT_EQ(entry.call(kComponentCanDoSelect, {0x0123}), 0);
    EXPECT_EQ(entry.call(0x0123, {}), badComponentSelector);
}

// The unit's version is the product's version (the project version that
// names the packages) in the platform's packing: 0x00010000 for 1.0.0.
TEST_F(ComponentDispatchTest, VersionIsTheProductsVersion) {
    Host host(entryCalls());
    ASSERT_EQ(host.open(), noErr);
    EXPECT_EQ(static_cast<UInt32>(host.calls<ComponentCalls>().call(kComponentVersionSelect, {})),
              korvane::product::audioUnitVersion(korvane::product::kVersion));
}

TEST_F(ComponentDispatchTest, VersionSelectorAnswersTheVersionAndCloseLeavesNoObject) {
    Host host(entryCalls());
    ASSERT_EQ(host.open(), noErr);
    ComponentCalls& entry = host.calls<ComponentCalls>();
    EXPECT_EQ(static_cast<UInt32>(entry.call(kComponentVersionSelect, {})), kKorvaneMonoVersion);
    EXPECT_EQ(host.close(), noErr);
    EXPECT_EQ(host.object(), nullptr);
    EXPECT_EQ(entry.call(kAudioUnitInitializeSelect, {}), paramErr);  // no object any more
}

}  // namespace
}  // namespace au_test
