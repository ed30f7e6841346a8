// clap.state: the VST 2.4 plug-in's 16-byte chunk, saved byte for byte the
// same every time through any stream, read in a loop however the stream
// hands the bytes out, restored with the clamp, and refused whole when the
// stream is empty, short, failing or lying. A load that changes a value asks
// the host (on the main thread) to read the values again.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "clap_test_host.h"
#include "control_state.h"
#include "vst_test_host.h"

namespace {

using claphost::Instance;
using claphost::ReadStream;
using Bytes = std::vector<uint8_t>;

Bytes stateOf(float a, float b, float c, float d) {
    const korvane::ControlStateBytes bytes = korvane::encodeControlState({a, b, c, d});
    return Bytes(bytes.begin(), bytes.end());
}

std::vector<double> valuesOf(Instance& instance) {
    std::vector<double> v;
    for (clap_id i = 0; i < 4; ++i) v.push_back(instance.value(i));
    return v;
}

TEST(ClapState, SavesTheVst24ChunkTheSameThroughAnyStream) {
    auto vst2 = vsthost::Plugin::open();
    ASSERT_TRUE(vst2);
    for (const char* id : {claphost::kStereoId, claphost::kMonoId}) {
        auto instance = Instance::create(id);
        ASSERT_TRUE(instance);
        Bytes saved;
        ASSERT_TRUE(instance->save(saved));
        EXPECT_EQ(saved, Bytes(vst2->getChunk()));
        claphost::EventList events;
        const double set[] = {0.3, 0.1, 0.55, 0.2};
        for (clap_id i = 0; i < 4; ++i) events.value(0, i, set[i]);
        instance->flush(events);
        auto other = vsthost::Plugin::open();
        for (int i = 0; i < 4; ++i) other->setParameter(i, static_cast<float>(set[i]));
        for (size_t perCall : {size_t{1}, size_t{3}, size_t{16}, size_t{1000}}) {
            Bytes again;
            ASSERT_TRUE(instance->save(again, perCall));
            EXPECT_EQ(again, Bytes(other->getChunk())) << perCall;
        }
        // A stream that takes nothing fails the save.
        Bytes none;
        EXPECT_FALSE(instance->save(none, 0));
        EXPECT_FALSE(instance->state()->save(instance->plugin(), nullptr));
    }
}

TEST(ClapState, LoadsWholeStatesOnlyAndClamps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Bytes valid = stateOf(-1.0f, 2.0f, 0.5f, 0.75f);
    const std::vector<double> restored = {0.0, 1.0, 0.5, 0.75};
    Bytes longer = stateOf(0.1f, 0.2f, 0.3f, 0.4f);
    longer.resize(40, 0xEE);

    struct Case {
        const char* what;
        Bytes bytes;
        size_t perCall, failAt;
        int64_t overclaim;
        bool loads;
    };
    const Case cases[] = {
        {"whole", valid, 1000, SIZE_MAX, 0, true},
        {"one byte per call", valid, 1, SIZE_MAX, 0, true},
        {"five bytes per call", valid, 5, SIZE_MAX, 0, true},
        {"empty", {}, 1000, SIZE_MAX, 0, false},
        {"one byte", Bytes(valid.begin(), valid.begin() + 1), 1000, SIZE_MAX, 0, false},
        {"fifteen bytes", Bytes(valid.begin(), valid.end() - 1), 1, SIZE_MAX, 0, false},
        {"failing at the start", valid, 1000, 0, 0, false},
        {"failing midway", valid, 4, 8, 0, false},
        {"claiming more than asked", valid, 16, SIZE_MAX, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto instance = Instance::create(claphost::kStereoId);
        ASSERT_TRUE(instance);
        const std::vector<double> before = valuesOf(*instance);
        ReadStream stream(c.bytes, c.perCall, c.failAt);
        stream.overclaim = c.overclaim;
        EXPECT_EQ(instance->state()->load(instance->plugin(), &stream.stream), c.loads);
        EXPECT_EQ(valuesOf(*instance), c.loads ? restored : before);
        EXPECT_EQ(instance->host().rescans, c.loads ? 1 : 0);
        EXPECT_EQ(instance->host().wrongThreadCalls, 0);
        if (c.loads) {
            EXPECT_EQ(instance->host().rescanFlags, static_cast<uint32_t>(CLAP_PARAM_RESCAN_VALUES));
            EXPECT_LE(stream.pos, 16u);  // nothing read past the state
        }
    }

    // Bytes past the state are not read; NaN is kept as the other formats keep it.
    auto instance = Instance::create(claphost::kMonoId);
    ReadStream stream(longer, 1000);
    ASSERT_TRUE(instance->state()->load(instance->plugin(), &stream.stream));
    EXPECT_EQ(stream.pos, 16u);
    EXPECT_EQ(valuesOf(*instance), (std::vector<double>{double(0.1f), double(0.2f), double(0.3f), double(0.4f)}));
    ASSERT_TRUE(instance->load(stateOf(nan, 0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(instance->value(0) != instance->value(0));
    EXPECT_FALSE(instance->state()->load(instance->plugin(), nullptr));
}

// Only a load that changes a value asks for a rescan, and a host without
// the parameter extension is never asked.
TEST(ClapState, RescanOnlyWhenValuesChange) {
    auto instance = Instance::create(claphost::kStereoId);
    ASSERT_TRUE(instance);
    Bytes saved;
    ASSERT_TRUE(instance->save(saved));
    ASSERT_TRUE(instance->load(saved));
    EXPECT_EQ(instance->host().rescans, 0);
    ASSERT_TRUE(instance->load(stateOf(0.5f, 0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(instance->host().rescans, 1);
    ASSERT_TRUE(instance->load(stateOf(0.5f, 0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(instance->host().rescans, 1);

    auto quiet = Instance::create(claphost::kMonoId, false);
    ASSERT_TRUE(quiet && quiet->load(stateOf(0.5f, 0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(quiet->value(0), 0.5);
}

// Random bytes of any length: a load succeeds exactly when at least 16 come,
// and then the values are the first 16 bytes' clamped floats; a save right
// after gives those values' bytes.
TEST(ClapState, RandomStates) {
    uint32_t s = 99;
    auto next = [&] { return s = s * 1664525u + 1013904223u; };
    auto instance = Instance::create(claphost::kStereoId);
    ASSERT_TRUE(instance);
    for (int run = 0; run < 300; ++run) {
        Bytes bytes(next() % 24);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(next() >> 24);
        Bytes before, after;
        ASSERT_TRUE(instance->save(before));
        const bool loaded = instance->load(bytes, 1 + next() % 7);
        EXPECT_EQ(loaded, bytes.size() >= 16) << bytes.size();
        if (!loaded) {
            ASSERT_TRUE(instance->save(after));
            EXPECT_EQ(after, before);  // as bytes: a value may be NaN
            continue;
        }
        korvane::ControlSet want{};
        ASSERT_TRUE(korvane::decodeControlState(bytes.data(), bytes.size(), want));
        Bytes saved;
        ASSERT_TRUE(instance->save(saved));
        const korvane::ControlStateBytes encoded = korvane::encodeControlState(want);
        EXPECT_EQ(saved, Bytes(encoded.begin(), encoded.end()));
    }
}

}  // namespace
