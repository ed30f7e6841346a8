// The main thread loads and saves state, reads values and texts and
// flushes nothing while the audio thread processes with parameter changes
// of its own. Under ThreadSanitizer (tsan build) this shows the values the
// threads share are race-free; everywhere, that the output stays finite and
// the plug-in calls the host only from the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "clap_test_host.h"
#include "control_state.h"

namespace {

using claphost::EventList;
using claphost::Instance;

TEST(ClapConcurrency, MainThreadCallsWhileAudioRuns) {
    for (const char* id : {claphost::kStereoId, claphost::kMonoId}) {
        auto instance = Instance::create(id);
        ASSERT_TRUE(instance && instance->activate(48000.0));
        const uint32_t channels = std::strcmp(id, claphost::kMonoId) == 0 ? 1 : 2;
        std::atomic<bool> done{false};
        std::atomic<bool> finite{true};

        std::thread audio([&] {
            std::vector<float> l(256), r(256);
            float* io[2] = {l.data(), r.data()};
            EventList events;
            for (unsigned block = 0; !done.load(std::memory_order_relaxed) || block < 200; ++block) {
                for (size_t i = 0; i < l.size(); ++i) l[i] = r[i] = std::sin(0.01f * static_cast<float>(i + block));
                events.clear();
                events.value(block % 256, block % 4, (block % 100) / 100.0);
                if (instance->process(io, io, channels, 256, &events) != CLAP_PROCESS_CONTINUE) finite = false;
                for (size_t i = 0; i < l.size(); ++i)
                    if (!std::isfinite(l[i]) || !std::isfinite(r[i])) finite = false;
                if (block % 50 == 0) instance->reset();
            }
        });

        for (unsigned step = 0; step < 2000; ++step) {
            const float v = static_cast<float>(step % 101) / 100.0f;
            const korvane::ControlStateBytes bytes = korvane::encodeControlState({v, 1.0f - v, v * 0.5f, 0.3f});
            EXPECT_TRUE(instance->load(std::vector<uint8_t>(bytes.begin(), bytes.end()), 1 + step % 5));
            std::vector<uint8_t> saved;
            EXPECT_TRUE(instance->save(saved));
            (void)instance->value(step % 4);
            (void)instance->text(step % 4, instance->value((step + 1) % 4));
        }
        done = true;
        audio.join();
        EXPECT_TRUE(finite) << id;
        EXPECT_GT(instance->host().rescans, 0) << id;
        EXPECT_EQ(instance->host().wrongThreadCalls, 0) << id;
    }
}

}  // namespace
