// process(), flush(), reset() and the parameter calls of the audio path
// allocate nothing, with or without changes, on both sample sizes and both
// plug-ins; running out of memory gives no instance. The counting allocator
// sees the plug-in library's allocations too.
#include <gtest/gtest.h>

#include "clap_test_host.h"
#include "counting_allocator.h"
#include "stereo_buffers.h"

namespace {

using claphost::EventList;
using claphost::Instance;
using korvane::testing::allocationCount;
using korvane::testing::failAllocations;

TEST(ClapAllocation, ProcessingAllocatesNothing) {
    claphost::Module::instance();
    for (const char* id : {claphost::kStereoId, claphost::kMonoId}) {
        const long beforeInstance = allocationCount.load();
        auto instance = Instance::create(id);
        ASSERT_TRUE(instance);
        ASSERT_GT(allocationCount.load(), beforeInstance);  // the counter sees the plug-in
        ASSERT_TRUE(instance->activate(48000.0));
        const uint32_t channels = id == claphost::kMonoId ? 1 : 2;

        const uint32_t frames = 512;
        vsthost::StereoBuffers buffers(frames, 3, 0.8f);
        float* const* in = buffers.in;
        float* const* out = buffers.out;
        EventList events;
        events.value(0, 0, 0.3);
        events.value(200, 0, 0.6);
        events.value(100, 3, 0.2, 5);
        events.value(511, 1, 1.0);
        events.value(600, 2, 0.4);

        const long before = allocationCount.load();
        for (int block = 0; block < 20; ++block) {
            instance->process(in, out, channels, frames, &events);
            instance->process(buffers.din, buffers.dout, channels, frames, &events);
            instance->process(in, in, channels, frames);
            instance->process(in, out, channels, 0, &events);
            instance->process(in, out, channels, 1, &events);
            instance->flush(events);
            instance->reset();
            (void)instance->value(1);
        }
        EXPECT_EQ(allocationCount.load() - before, 0) << id;
    }
}

TEST(ClapAllocation, OutOfMemoryGivesNoInstance) {
    const clap_plugin_factory_t* factory = claphost::Module::instance().factory();
    claphost::Host host;
    for (const char* id : {claphost::kStereoId, claphost::kMonoId}) {
        failAllocations = true;
        const clap_plugin_t* plugin = factory->create_plugin(factory, host.host(), id);
        failAllocations = false;
        EXPECT_EQ(plugin, nullptr) << id;
        EXPECT_TRUE(Instance::create(id));
    }
}

}  // namespace
