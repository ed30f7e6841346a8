// Processing allocates nothing, and running out of memory is answered
// safely; the counting allocator sees the plug-in library's allocations too.
#include <gtest/gtest.h>

#include <vector>

#include "counting_allocator.h"
#include "stereo_buffers.h"
#include "vst_test_host.h"

namespace {

using korvane::testing::allocationCount;
using korvane::testing::failAllocations;
using vsthost::Plugin;

TEST(Allocation, ProcessingAllocatesNothing) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    plugin->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    plugin->dispatch(effMainsChanged, 0, 1);
    const int frames = 512;
    vsthost::StereoBuffers b(frames, 1, 0.7f);
    const float settings[][4] = {{1.0f, 0.382f, 0.618f, 1.0f}, {0.3f, 0.1f, 0.9f, 1.0f}, {0.5f, 1.0f, 0.0f, 0.2f}};

    // The counter sees the plug-in's own allocations.
    const long before = allocationCount.load();
    ASSERT_EQ(plugin->getChunk().size(), 16u);
    ASSERT_GT(allocationCount.load(), before);

    for (const auto& s : settings) {
        for (int i = 0; i < 4; ++i) plugin->setParameter(i, s[i]);
        const long start = allocationCount.load();
        for (int block = 0; block < 20; ++block) {
            plugin->process(b.in, b.out, frames);
            plugin->process(b.din, b.dout, frames);
        }
        EXPECT_EQ(allocationCount.load() - start, 0) << "A=" << s[0];
    }
}

// Answers the version without allocating (the shared test callback logs).
VstIntPtr VSTCALLBACK quietCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// When memory runs out the entry answers null and getChunk answers 0.
TEST(Allocation, OutOfMemoryGivesNoInstanceAndNoChunk) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    VstPluginMainProc entry = vsthost::PluginLibrary::instance().entry("VSTPluginMain");
    ASSERT_TRUE(entry);
    void* data = &plugin;
    failAllocations = true;
    AEffect* none = entry(quietCallback);
    const VstIntPtr size = plugin->dispatch(effGetChunk, 0, 0, &data);
    failAllocations = false;
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(plugin->getChunk().size(), 16u);
}

}  // namespace
