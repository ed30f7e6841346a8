// A host thread changes parameters and restores state while the audio thread
// processes, with parameter changes of its own. Run under ThreadSanitizer
// (tsan build) this shows the shared values are race-free; everywhere it
// shows the outputs stay finite.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "stereo_buffers.h"
#include "vst3_test_host.h"

namespace {

using namespace vst3;

TEST(Vst3Concurrency, ParametersChangeWhileProcessing) {
    auto instance = vst3host::Instance::create();
    ASSERT_TRUE(instance);
    instance->start(kSample32, 48000.0);
    std::atomic<bool> done{false};

    std::thread controls([&] {
        unsigned step = 0;
        while (!done.load(std::memory_order_relaxed)) {
            const float v = static_cast<float>(step % 101) / 100.0f;
            instance->controller->setParamNormalized(step % 4, static_cast<double>(v));
            float state[4] = {v, 1.0f - v, v * 0.5f, (step & 1) ? 0.2f : 0.9f};
            std::vector<unsigned char> bytes(16);
            std::memcpy(bytes.data(), state, 16);  // little-endian targets
            instance->setState(bytes);
            (void)instance->controller->getParamNormalized((step + 1) % 4);
            (void)instance->state();
            ++step;
        }
    });

    const int frames = 256;
    vsthost::StereoBuffers b(frames, 3, 0.8f);
    bool finite = true;
    for (int block = 0; block < 400; ++block) {
        vst3host::ParameterChanges changes;
        changes.add(static_cast<ParamID>(block % 4), block % frames, (block % 10) / 10.0);
        instance->process(b.in, b.out, frames, &changes);
        instance->process(b.din, b.dout, frames);
        finite = finite && b.outputsFinite();
    }
    done = true;
    controls.join();
    EXPECT_TRUE(finite);
}

}  // namespace
