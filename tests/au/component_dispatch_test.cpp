// The dispatcher under KorvaneMonoEntry (Component Manager era build):
// exceptions inside a component call come back as the call's status, a
// failed call leaves nothing half made, calls short of their arguments are
// refused, and opening is serialised by the process-wide open mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "au_host.h"
#include "component_calls.h"
#include "component_entry.h"
#include "failing_mono.h"

namespace au_test {
namespace {

std::unique_ptr<UnitCalls> failingEntry() {
    return std::make_unique<ComponentCalls>(
        [](ComponentParameters* p, void* o) {
            return ComponentEntryPoint<FailingMono>::Dispatch(p, static_cast<FailingMono*>(o));
        },
        kKorvaneDescription);
}

std::unique_ptr<UnitCalls> entryCalls() {
    return std::make_unique<ComponentCalls>(korvaneMonoEntry(), kKorvaneDescription);
}

class ComponentDispatchTest : public ::testing::Test {
protected:
    void TearDown() override { plan = Plan{}; }
};

const struct {
    What what;
    ComponentResult status;
} kThrownToStatus[] = {
    {What::BadAlloc, memFullErr}, {What::Status, kAudioUnitErr_FailedInitialization},
    {What::ErrorCode, -32768},  // widened with its sign
    {What::Runtime, -1},          {What::Other, -1},
};

TEST_F(ComponentDispatchTest, ExceptionsInsideACallBecomeItsStatus) {
    for (const auto& c : kThrownToStatus) {
        SCOPED_TRACE(static_cast<int>(c.what));
        Host host(failingEntry());
        ASSERT_EQ(host.open(), noErr);
        ASSERT_EQ(host.setFormats(2, 2, false), noErr);
        plan = {Where::Initialize, c.what};
        EXPECT_EQ(host.initialize(), c.status);
        EXPECT_FALSE(host.unit<FailingMono>()->IsInitialized());
        plan = Plan{};
        EXPECT_EQ(host.initialize(), noErr);  // the unit is still usable
    }
}

TEST_F(ComponentDispatchTest, ExceptionWhileOpeningBecomesTheStatusAndReleasesTheOpenMutex) {
    for (const auto& c : kThrownToStatus) {
        SCOPED_TRACE(static_cast<int>(c.what));
        Host host(failingEntry());
        plan = {Where::Constructor, c.what};
        EXPECT_EQ(host.open(), c.status);
        EXPECT_EQ(host.object(), nullptr);
        ASSERT_TRUE(ComponentInitLocker::sComponentOpenMutex.try_lock());
        ComponentInitLocker::sComponentOpenMutex.unlock();
    }
}

TEST_F(ComponentDispatchTest, AllocationFailureWhileMakingKernelsLeavesNoKernels) {
    Host host(failingEntry());
    ASSERT_EQ(host.open(), noErr);
    ASSERT_EQ(host.setFormats(3, 3, false), noErr);
    plan = {Where::SecondKernel, What::BadAlloc};
    EXPECT_EQ(host.initialize(), memFullErr);
    EXPECT_EQ(host.unit<FailingMono>()->GetKernel(0), nullptr);
    EXPECT_EQ(host.render(Channels(3, std::vector<float>(8))).status, kAudioUnitErr_Uninitialized);
    plan = Plan{};
    ASSERT_EQ(host.initialize(), noErr);
    EXPECT_NE(host.unit<FailingMono>()->GetKernel(2), nullptr);
}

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

TEST_F(ComponentDispatchTest, VersionSelectorAnswersTheVersionAndCloseLeavesNoObject) {
    Host host(entryCalls());
    ASSERT_EQ(host.open(), noErr);
    ComponentCalls& entry = host.calls<ComponentCalls>();
    EXPECT_EQ(entry.call(kComponentVersionSelect, {}), 0x00010000);
    EXPECT_EQ(host.close(), noErr);
    EXPECT_EQ(host.object(), nullptr);
    EXPECT_EQ(entry.call(kAudioUnitInitializeSelect, {}), paramErr);  // no object any more
}

TEST_F(ComponentDispatchTest, OpeningWaitsForTheProcessWideOpenMutex) {
    Host host(entryCalls());
    std::atomic<bool> opened{false};
    std::thread opener;
    {
        ComponentInitLocker held;
        opener = std::thread([&] {
            EXPECT_EQ(host.open(), noErr);
            opened.store(true);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(opened.load());
    }
    opener.join();
    EXPECT_TRUE(opened.load());
    EXPECT_NE(host.object(), nullptr);
}

}  // namespace
}  // namespace au_test
