// Host threads change controls and restore chunks while the audio thread
// processes. Run under ThreadSanitizer (tsan build) this shows the shared
// controls are race-free; everywhere it shows the outputs stay finite.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "stereo_buffers.h"
#include "vst_test_host.h"

namespace {

using vsthost::Plugin;

TEST(Concurrency, ControlsChangeWhileProcessing) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    plugin->dispatch(effMainsChanged, 0, 1);
    std::atomic<bool> done{false};

    std::thread controls([&] {
        unsigned step = 0;
        while (!done.load(std::memory_order_relaxed)) {
            const float v = static_cast<float>(step % 101) / 100.0f;
            plugin->setParameter(static_cast<VstInt32>(step % 4), v);
            float chunk[4] = {v, 1.0f - v, v * 0.5f, (step & 1) ? 0.2f : 0.9f};
            unsigned char bytes[16];
            std::memcpy(bytes, chunk, sizeof bytes);  // little-endian targets
            plugin->setChunk(bytes, sizeof bytes);
            (void)plugin->getParameter(static_cast<VstInt32>((step + 1) % 4));
            ++step;
        }
    });

    const int frames = 256;
    vsthost::StereoBuffers b(frames, 3, 0.8f);
    bool finite = true;
    for (int block = 0; block < 400; ++block) {
        plugin->process(b.in, b.out, frames);
        plugin->process(b.din, b.dout, frames);
        finite = finite && b.outputsFinite();
    }
    done = true;
    controls.join();
    EXPECT_TRUE(finite);
}

}  // namespace
