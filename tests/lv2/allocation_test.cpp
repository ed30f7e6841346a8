// run() and connect_port() allocate nothing; the counting allocator sees the
// plug-in library's allocations too.
#include <gtest/gtest.h>

#include <vector>

#include "controls.h"
#include "counting_allocator.h"
#include "plugin_description.h"
#include "plugin_library.h"

namespace {

using namespace korvane;
using korvane::testing::allocationCount;

// Takes each plug-in through four control sets, reconnecting its ports and running 1, 64, 4096 and
// 0 frames for each, and compares the allocation count before and after. Creating the instance
// must raise the count first, since a counter blind to the library would also report 0.
TEST(Lv2Allocation, RunAndConnectPortAllocateNothing) {
    const float settings[][kNumControls] = {
        {1.0f, 0.382f, 0.618f, 1.0f}, {0.3f, 0.0f, 0.9f, 1.0f}, {0.5f, 1.0f, 0.0f, 0.2f}, {-1.0f, 2.0f, 0.5f, 0.7f}};
    for (const lv2::PluginInfo* info : lv2::kPlugins) {
        SCOPED_TRACE(info->name);
        // The counter sees the plug-in's own allocations.
        const long beforeInstance = allocationCount.load();
        korvane::testing::PluginInstance plugin(korvane::testing::findDescriptor(info->uri), 48000.0);
        ASSERT_TRUE(plugin);
        ASSERT_GT(allocationCount.load(), beforeInstance);
        plugin.activate();

        // Each audio port gets its own 4096 floats, just enough for the largest run, with room for
        // four ports.
        std::vector<float> buffers(4 * 4096, 0.25f);
        float controls[kNumControls] = {};
        // Read only after the buffers exist, since the vector's own allocation would count.
        const long before = allocationCount.load();
        for (const auto& s : settings) {
            for (int i = 0; i < kNumControls; ++i) {
                controls[i] = s[i];
                plugin.connect(static_cast<uint32_t>(i), &controls[i]);
            }
            for (uint32_t p = 0; p < info->numAudioPorts; ++p)
                plugin.connect(lv2::kFirstAudioPort + p, buffers.data() + 4096 * p);
            for (uint32_t frames : {1u, 64u, 4096u, 0u}) plugin.run(frames);
        }
        EXPECT_EQ(allocationCount.load() - before, 0);
    }
}

}  // namespace
