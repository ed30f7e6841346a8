// Chunk buffers and instances are released: under LeakSanitizer (sanitize
// build) any buffer or instance left behind fails the run at exit.
#include <gtest/gtest.h>

#include "vst_test_host.h"

namespace {

using vsthost::Plugin;

TEST(Lifetime, RepeatedChunksAndOpenCloseCyclesLeaveNothingBehind) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    for (int i = 0; i < 10000; ++i) {
        void* data = nullptr;
        ASSERT_EQ(plugin->dispatch(effGetChunk, i & 1, 0, &data), 16);
        ASSERT_NE(data, nullptr);
    }
    for (int i = 0; i < 2000; ++i) {
        auto cycle = Plugin::open(i & 1 ? "main" : "VSTPluginMain");
        ASSERT_TRUE(cycle);
        cycle->dispatch(effOpen);
        cycle->dispatch(effMainsChanged, 0, 1);
        if (i % 3 == 0) {
            ASSERT_EQ(cycle->getChunk().size(), 16u);
        }
        cycle->dispatch(effMainsChanged, 0, 0);
        ASSERT_EQ(cycle->close(), 1);
    }
}

}  // namespace
