// What every way into the unit does around the unit's own code: the
// factory's plug-in interface with Lookup of the selectors a host calls;
// exceptions inside a call or an Open coming back as its status, with
// nothing left half made; opening serialised by the process-wide open mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "au_host.h"
#include "factory_function.h"
#include "failing_mono.h"

namespace au_test {
namespace {

class WaysInTest : public ::testing::TestWithParam<WayIn> {
protected:
    void TearDown() override { plan = Plan{}; }
    Host failing() { return Host(callsTo<FailingMono>(GetParam())); }
};

INSTANTIATE_TEST_SUITE_P(WaysIn, WaysInTest, ::testing::ValuesIn(waysIn()), wayInName);

// Whether another thread could take the open mutex right now.
bool openMutexFree() {
    bool free = false;
    std::thread([&] {
        free = openMutex().try_lock();
        if (free) openMutex().unlock();
    }).join();
    return free;
}

const struct {
    What what;
    OSStatus status;
} kThrownToStatus[] = {
    {What::BadAlloc, memFullErr},
    {What::Status, kAudioUnitErr_FailedInitialization},
    {What::ErrorCode, kThrownErrorCodeStatus},
    {What::Runtime, -1},
    {What::Other, -1},
};

TEST_P(WaysInTest, ExceptionsInsideACallBecomeItsStatus) {
    for (const auto& c : kThrownToStatus) {
        SCOPED_TRACE(static_cast<int>(c.what));
        Host host = failing();
        ASSERT_EQ(host.open(), noErr);
        ASSERT_EQ(host.setFormats(2, 2, false), noErr);
        plan = {Where::Initialize, c.what};
        EXPECT_EQ(host.initialize(), c.status);
        EXPECT_FALSE(host.unit<FailingMono>()->IsInitialized());
        plan = Plan{};
        EXPECT_EQ(host.initialize(), noErr);  // the unit is still usable
    }
}

// The current class library frees the plug-in instance of a failed Open,
// which its factory made with malloc, with delete (ComponentBase::AP_Open).
// That is its own code and left as it is: under AddressSanitizer this one
// test runs with the allocation/deallocation mismatch check off
// (tests/au/CMakeLists.txt).
TEST_P(WaysInTest, FailedOpenGivesTheStatusLeavesNoUnitAndReleasesTheOpenMutex) {
    for (const auto& c : kThrownToStatus) {
        SCOPED_TRACE(static_cast<int>(c.what));
        Host host = failing();
        plan = {Where::Constructor, c.what};
        EXPECT_EQ(host.open(), c.status);
        EXPECT_FALSE(host.calls().isOpen());
        EXPECT_EQ(host.object(), nullptr);
        EXPECT_TRUE(openMutexFree());
    }
}

TEST_P(WaysInTest, AllocationFailureWhileMakingKernelsLeavesTheUnitUninitialised) {
    Host host = failing();
    ASSERT_EQ(host.open(), noErr);
    ASSERT_EQ(host.setFormats(3, 3, false), noErr);
    plan = {Where::SecondKernel, What::BadAlloc};
    EXPECT_EQ(host.initialize(), memFullErr);
    EXPECT_FALSE(host.unit<FailingMono>()->IsInitialized());
    // The older library deletes what it made; the current one keeps the
    // first kernel for the next initialisation, which resets it.
    if (kComponentManagerEra) {
        EXPECT_EQ(kernelOf(*host.unit<FailingMono>(), 0), nullptr);
    }
    EXPECT_EQ(host.render(Channels(3, std::vector<float>(8))).status, kAudioUnitErr_Uninitialized);
    plan = Plan{};
    ASSERT_EQ(host.initialize(), noErr);
    EXPECT_NE(kernelOf(*host.unit<FailingMono>(), 2), nullptr);
    EXPECT_EQ(host.render(Channels(3, std::vector<float>(8))).status, noErr);
}

TEST_P(WaysInTest, OpeningWaitsForTheProcessWideOpenMutex) {
    Host host(GetParam());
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

TEST(PlugInInterfaceTest, LookupAnswersTheSelectorsAHostCallsAndNoOthers) {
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

    // Every instance has an interface and a unit of its own.
    PlugInCalls other(KorvaneMonoFactory, kKorvaneDescription);
    ASSERT_EQ(other.open(), noErr);
    EXPECT_NE(other.plugIn(), calls.plugIn());
    EXPECT_NE(other.unitObject(), calls.unitObject());
    EXPECT_EQ(calls.close(), noErr);
    EXPECT_EQ(other.close(), noErr);
}

}  // namespace
}  // namespace au_test
