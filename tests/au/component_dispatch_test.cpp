// The dispatcher under KorvaneMonoEntry: exceptions inside a component call
// come back as the call's status, a failed call leaves nothing half made,
// and opening is serialised by the process-wide open mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

#include "au_host.h"
#include "component_entry.h"
#include "korvane_mono.h"

namespace au_test {
namespace {

enum class Where { Nowhere, Constructor, Initialize, SecondKernel };
enum class What { BadAlloc, Status, ErrorCode, Runtime, Other };

struct Plan {
    Where where = Where::Nowhere;
    What what = What::BadAlloc;
};
Plan plan;

[[noreturn]] void throwPlanned() {
    switch (plan.what) {
        case What::BadAlloc: throw std::bad_alloc();
        case What::Status: throw static_cast<OSStatus>(kAudioUnitErr_FailedInitialization);
        case What::ErrorCode: throw static_cast<OSErr>(-32768);
        case What::Runtime: throw std::runtime_error("inside a call");
        case What::Other: throw 2.5;
    }
    throw 0L;
}

// The real unit, failing at the planned place.
class FailingMono : public KorvaneMono {
public:
    explicit FailingMono(AudioUnit component) : KorvaneMono(component) {
        if (plan.where == Where::Constructor) throwPlanned();
    }
    ComponentResult Initialize() override {
        kernelsMade = 0;
        if (plan.where == Where::Initialize) throwPlanned();
        return KorvaneMono::Initialize();
    }
    AUKernelBase* NewKernel() override {
        if (++kernelsMade == 2 && plan.where == Where::SecondKernel) throwPlanned();
        return KorvaneMono::NewKernel();
    }

private:
    int kernelsMade = 0;
};

Entry failingEntry() {
    return [](ComponentParameters* p, void* o) {
        return ComponentEntryPoint<FailingMono>::Dispatch(p, static_cast<FailingMono*>(o));
    };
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
    Host host(korvaneMonoEntry());
    ASSERT_EQ(host.open(), noErr);
    float value = 0.0f;
    // Three of the four arguments: the fourth lies beyond the stated size.
    EXPECT_EQ(host.call(kAudioUnitGetParameterSelect, {0, kAudioUnitScope_Global, 0}), paramErr);
    EXPECT_EQ(
        host.call(kAudioUnitGetParameterSelect, {0, kAudioUnitScope_Global, 0, reinterpret_cast<intptr_t>(&value)}),
        noErr);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(KorvaneMonoEntry(nullptr, host.unit<KorvaneMono>()), paramErr);
}

TEST_F(ComponentDispatchTest, OpeningWaitsForTheProcessWideOpenMutex) {
    Host host(korvaneMonoEntry());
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
