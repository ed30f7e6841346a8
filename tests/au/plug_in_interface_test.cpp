// The factory path every build has, as the system drives it: the factory
// function's plug-in interface, Lookup of the selectors a host calls, Open
// under the process-wide open mutex, and exceptions inside a call or an
// Open coming back as its status.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "au_host.h"
#include "factory_function.h"
#include "failing_mono.h"

namespace au_test {
namespace {

AudioComponentPlugInInterface* failingFactory(const AudioComponentDescription* description) {
    return AUPlugInFactory<FailingMono>::Factory(description);
}

std::unique_ptr<UnitCalls> failingCalls() { return std::make_unique<PlugInCalls>(failingFactory, kKorvaneDescription); }

class PlugInInterfaceTest : public ::testing::Test {
protected:
    void TearDown() override { plan = Plan{}; }
};

// Whether another thread could take the open mutex right now.
bool openMutexFree() {
    bool free = false;
    std::thread([&] {
        free = openMutex().try_lock();
        if (free) openMutex().unlock();
    }).join();
    return free;
}

TEST_F(PlugInInterfaceTest, LookupAnswersTheSelectorsAHostCallsAndNoOthers) {
    PlugInCalls calls(KorvaneMonoFactory, kKorvaneDescription);
    ASSERT_EQ(calls.open(), noErr);
    ASSERT_NE(calls.plugIn(), nullptr);
    EXPECT_EQ(calls.plugIn()->reserved, nullptr);
    for (SInt16 selector : {kAudioUnitInitializeSelect, kAudioUnitUninitializeSelect, kAudioUnitGetPropertyInfoSelect,
                            kAudioUnitGetPropertySelect, kAudioUnitSetPropertySelect, kAudioUnitGetParameterSelect,
                            kAudioUnitSetParameterSelect, kAudioUnitScheduleParametersSelect, kAudioUnitRenderSelect,
                            kAudioUnitResetSelect})
        EXPECT_NE(calls.lookup(selector), nullptr) << "selector " << selector;
    for (SInt16 selector : {SInt16{0}, SInt16{0x0123}, SInt16{-1}, SInt16{-2}})
        EXPECT_EQ(calls.lookup(selector), nullptr) << "selector " << selector;

    // Every instance has an interface of its own.
    PlugInCalls other(KorvaneMonoFactory, kKorvaneDescription);
    ASSERT_EQ(other.open(), noErr);
    EXPECT_NE(other.plugIn(), calls.plugIn());
    EXPECT_NE(other.unitObject(), calls.unitObject());
    EXPECT_EQ(calls.close(), noErr);
    EXPECT_EQ(other.close(), noErr);
}

const struct {
    What what;
    OSStatus status;
} kThrownToStatus[] = {
    {What::BadAlloc, -108},
    {What::Status, kAudioUnitErr_FailedInitialization},
    {What::ErrorCode, kThrownErrorCodeStatus},
    {What::Runtime, -1},
    {What::Other, -1},
};

TEST_F(PlugInInterfaceTest, ExceptionsInsideACallBecomeItsStatus) {
    for (const auto& c : kThrownToStatus) {
        SCOPED_TRACE(static_cast<int>(c.what));
        Host host(failingCalls());
        ASSERT_EQ(host.open(), noErr);
        ASSERT_EQ(host.setFormats(2, 2, false), noErr);
        plan = {Where::Initialize, c.what};
        EXPECT_EQ(host.initialize(), c.status);
        EXPECT_FALSE(host.unit<FailingMono>()->IsInitialized());
        plan = Plan{};
        EXPECT_EQ(host.initialize(), noErr);  // the unit is still usable
    }
}

TEST_F(PlugInInterfaceTest, AllocationFailureWhileMakingKernelsLeavesTheUnitUninitialised) {
    Host host(failingCalls());
    ASSERT_EQ(host.open(), noErr);
    ASSERT_EQ(host.setFormats(3, 3, false), noErr);
    plan = {Where::SecondKernel, What::BadAlloc};
    EXPECT_EQ(host.initialize(), -108);
    EXPECT_FALSE(host.unit<FailingMono>()->IsInitialized());
    EXPECT_EQ(host.render(Channels(3, std::vector<float>(8))).status, kAudioUnitErr_Uninitialized);
    plan = Plan{};
    ASSERT_EQ(host.initialize(), noErr);
    EXPECT_NE(kernelOf(*host.unit<FailingMono>(), 2), nullptr);
    EXPECT_EQ(host.render(Channels(3, std::vector<float>(8))).status, noErr);
}

// The current class library frees the plug-in instance of a failed Open,
// which its factory made with malloc, with delete (AP_Open). That is its
// own code and left as it is; under AddressSanitizer this one test runs
// with the allocation/deallocation mismatch check off (tests/au/CMakeLists.txt).
TEST_F(PlugInInterfaceTest, FailedOpenGivesTheStatusFreesThePlugInAndReleasesTheOpenMutex) {
    for (const auto& c : kThrownToStatus) {
        SCOPED_TRACE(static_cast<int>(c.what));
        Host host(failingCalls());
        plan = {Where::Constructor, c.what};
        EXPECT_EQ(host.open(), c.status);
        EXPECT_FALSE(host.calls().isOpen());
        EXPECT_EQ(host.object(), nullptr);
        EXPECT_TRUE(openMutexFree());
    }
}

TEST_F(PlugInInterfaceTest, OpeningWaitsForTheProcessWideOpenMutex) {
    Host host(WayIn::kFactory);
    std::atomic<bool> opened{false};
    std::thread opener;
    {
        const std::lock_guard held(openMutex());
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
