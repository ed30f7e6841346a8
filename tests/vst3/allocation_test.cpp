// process() allocates nothing, with or without parameter changes, on both
// sample sizes; running out of memory is answered safely. The counting
// allocator sees the plug-in library's allocations too.
#include <gtest/gtest.h>

#include <vector>

#include "counting_allocator.h"
#include "vst3_test_host.h"

namespace {

using namespace vst3;
using korvane::testing::allocationCount;
using korvane::testing::failAllocations;

// Reads and steers two globals of the counting allocator: allocationCount is sampled around a run
// of process() calls, and failAllocations is switched on around a single createInstance() call.
// Creating an instance must first raise the counter, because a counter blind to the plug-in would
// make the later zero worthless. Buffers and parameter changes are built before the second sample
// is taken, so that only the processing loop is measured.
TEST(Vst3Allocation, ProcessingAllocatesNothing) {
    vst3host::Module::instance();
    // The counter sees the plug-in's own allocations.
    const long beforeInstance = allocationCount.load();
    auto instance = vst3host::Instance::create();
    ASSERT_TRUE(instance);
    ASSERT_GT(allocationCount.load(), beforeInstance);
    instance->start(kSample32, 48000.0);

    const int frames = 512;
    std::vector<float> l(frames, 0.5f), r(frames, -0.25f), ol(frames), orr(frames);
    std::vector<double> dl(frames, 0.5), dr(frames, -0.25), dol(frames), dor(frames);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    double* din[2] = {dl.data(), dr.data()};
    double* dout[2] = {dol.data(), dor.data()};
    vst3host::ParameterChanges changes;
    changes.add(0, 0, 0.3);
    changes.add(0, 200, 0.6);
    changes.add(3, 100, 0.2);
    changes.add(1, 511, 1.0);

    const long before = allocationCount.load();
    for (int block = 0; block < 20; ++block) {
        instance->process(in, out, frames, &changes);
        instance->process(din, dout, frames, &changes);
        instance->process(in, out, frames);
        instance->process(in, out, 0, &changes);
    }
    EXPECT_EQ(allocationCount.load() - before, 0);
}

TEST(Vst3Allocation, OutOfMemoryGivesNoInstance) {
    vst3host::Module& module = vst3host::Module::instance();
    // Starts as a non-null pointer, so that the nullptr check below proves the failed call wrote
    // to it.
    void* obj = &obj;
    failAllocations = true;
    const tresult answer = module.factory()->createInstance(module.classId(), kIComponentIID, &obj);
    // Cleared before the checks, since the test framework and the final create() need working
    // allocations themselves.
    failAllocations = false;
    EXPECT_EQ(answer, kOutOfMemory);
    EXPECT_EQ(obj, nullptr);
    EXPECT_TRUE(vst3host::Instance::create());
}

}  // namespace
