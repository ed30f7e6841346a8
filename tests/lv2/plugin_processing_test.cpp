// The plug-ins driven through lv2_descriptor as a host drives them, held bit
// for bit to the core processors over the same state. The seeds come from
// rand(), which the test restarts with srand() to replay the draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "controls.h"
#include "gain_change.h"
#include "mono_processor.h"
#include "plugin_description.h"
#include "plugin_library.h"
#include "stereo_processor.h"
#include "test_signals.h"

namespace {

using namespace korvane;
using korvane::testing::noiseBurstsWithSilence;
using korvane::testing::PluginInstance;

constexpr double kRate = 44100.0;

uint32_t bits(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// One block of a run: its length, the controls the host has set, and
// whether the host processes it in place.
struct Block {
    uint32_t frames;
    ControlSet controls;
    bool inPlace;
    bool activateFirst;  // the host calls activate() again before this block
};

const Block kBlocks[] = {
    {1, {0.3f, 0.0f, 0.618f, 1.0f}, false, false},
    {512, {0.3f, 0.0f, 0.618f, 1.0f}, true, false},
    {77, {0.6f, 0.5f, 0.2f, 0.1f}, false, true},
    {1000, {-0.25f, 1.5f, -1.0f, 2.0f}, true, false},  // outside 0..1: used as they stand
    {300, kDefaultControls, false, false},             // bypass
    {433, {0.2f, 0.9f, 0.9f, 0.4f}, false, true},
};

TEST(Lv2Descriptors, ListBothPluginsThenNull) {
    for (uint32_t i = 0; i < lv2::kNumPlugins; ++i) {
        const LV2_Descriptor* d = korvane::testing::descriptorAt(i);
        ASSERT_NE(d, nullptr) << i;
        EXPECT_STREQ(d->URI, lv2::kPlugins[i]->uri);
    }
    EXPECT_EQ(korvane::testing::descriptorAt(lv2::kNumPlugins), nullptr);
    EXPECT_EQ(korvane::testing::descriptorAt(0xFFFFFFFFu), nullptr);
}

// Seeded once at instantiation; every activate() returns to that state
// (cleared gain computer, the same seeds, no new draw); every block equals
// the stereo processor's 32-bit path over the carried state, and so does the
// gain change it writes.
TEST(Lv2Stereo, MatchesTheStereoProcessorAcrossBlocksAndActivations) {
    std::srand(4321);
    PluginInstance plugin(korvane::testing::findDescriptor(lv2::kStereoPlugin.uri), kRate);
    ASSERT_TRUE(plugin);
    std::srand(4321);
    StereoState ref{};
    seedNoise(ref.noiseL);
    seedNoise(ref.noiseR);
    const StereoState instantiated = ref;
    // A draw in between must not reach the instance.
    std::rand();

    float controls[kNumControls];
    for (int i = 0; i < kNumControls; ++i) plugin.connect(static_cast<uint32_t>(i), &controls[i]);
    float gainChange = 99.0f;
    plugin.connect(lv2::gainChangePort(lv2::kStereoPlugin), &gainChange);
    plugin.activate();
    unsigned seed = 1;
    for (const Block& b : kBlocks) {
        if (b.activateFirst) {
            plugin.activate();
            ref = instantiated;
        }
        for (int i = 0; i < kNumControls; ++i) controls[i] = controlValue(b.controls, i);
        std::vector<float> l = noiseBurstsWithSilence(b.frames, seed++), r = noiseBurstsWithSilence(b.frames, seed++);
        std::vector<float> outL(b.frames), outR(b.frames), refL(b.frames), refR(b.frames);
        const float* in[2] = {l.data(), r.data()};
        float* refOut[2] = {refL.data(), refR.data()};
        processStereoBlock(ref, kRate, b.controls, in, refOut, static_cast<int32_t>(b.frames));

        float* out[2] = {outL.data(), outR.data()};
        if (b.inPlace) {
            out[0] = l.data();
            out[1] = r.data();
        }
        plugin.connect(lv2::kFirstAudioPort + 0, l.data());
        plugin.connect(lv2::kFirstAudioPort + 1, r.data());
        plugin.connect(lv2::kFirstAudioPort + 2, out[0]);
        plugin.connect(lv2::kFirstAudioPort + 3, out[1]);
        plugin.run(b.frames);
        for (uint32_t k = 0; k < b.frames; ++k) {
            ASSERT_EQ(bits(out[0][k]), bits(refL[k])) << "block of " << b.frames << ", frame " << k;
            ASSERT_EQ(bits(out[1][k]), bits(refR[k])) << "block of " << b.frames << ", frame " << k;
        }
        EXPECT_EQ(bits(gainChange), bits(gainChangeDb(ref.gainChange))) << "block of " << b.frames;
    }
}

// Every activate() clears the gain computer and draws a new seed, as a
// kernel reset does; in between, blocks carry the state on. The gain change
// each block writes is the processor's.
TEST(Lv2Mono, MatchesTheMonoProcessorWithAResetAtEveryActivate) {
    std::srand(987);
    PluginInstance plugin(korvane::testing::findDescriptor(lv2::kMonoPlugin.uri), kRate);
    ASSERT_TRUE(plugin);
    float controls[kNumControls];
    for (int i = 0; i < kNumControls; ++i) plugin.connect(static_cast<uint32_t>(i), &controls[i]);
    float gainChange = 99.0f;
    plugin.connect(lv2::gainChangePort(lv2::kMonoPlugin), &gainChange);

    // The instance's draws happen at activate(); the reference replays them
    // in the same order afterwards.
    std::vector<std::vector<float>> outputs;
    std::vector<std::vector<float>> inputs;
    std::vector<float> gainChanges;
    plugin.activate();
    unsigned seed = 100;
    for (const Block& b : kBlocks) {
        if (b.activateFirst) plugin.activate();
        for (int i = 0; i < kNumControls; ++i) controls[i] = controlValue(b.controls, i);
        inputs.push_back(noiseBurstsWithSilence(b.frames, seed++));
        std::vector<float> io = inputs.back();
        std::vector<float> out(b.frames);
        float* target = b.inPlace ? io.data() : out.data();
        plugin.connect(lv2::kFirstAudioPort + 0, io.data());
        plugin.connect(lv2::kFirstAudioPort + 1, target);
        plugin.run(b.frames);
        outputs.emplace_back(target, target + b.frames);
        gainChanges.push_back(gainChange);
    }

    std::srand(987);
    MonoState ref{};
    seedNoise(ref.noise);
    for (size_t n = 0; n < std::size(kBlocks); ++n) {
        const Block& b = kBlocks[n];
        if (b.activateFirst) {
            ref.gain = GainState{};
            seedNoise(ref.noise);
        }
        std::vector<float> refOut(b.frames);
        processMonoBlock(ref, kRate, b.controls, inputs[n].data(), refOut.data(), b.frames, 1);
        for (uint32_t k = 0; k < b.frames; ++k)
            ASSERT_EQ(bits(outputs[n][k]), bits(refOut[k])) << "block " << n << ", frame " << k;
        EXPECT_EQ(bits(gainChanges[n]), bits(gainChangeDb(ref.gainChange))) << "block " << n;
    }
}

// A control port the host never connected (or disconnected with null)
// reads as the table's default: the default Thresh bypasses.
TEST(Lv2Controls, UnconnectedPortsReadTheirDefaults) {
    for (const lv2::PluginInfo* info : lv2::kPlugins) {
        SCOPED_TRACE(info->name);
        PluginInstance plugin(korvane::testing::findDescriptor(info->uri), 48000.0);
        ASSERT_TRUE(plugin);
        float thresh = 0.2f;
        plugin.connect(0, &thresh);
        plugin.connect(0, nullptr);
        std::vector<float> in = noiseBurstsWithSilence(256, 7);
        for (float& x : in) x = x == 0.0f ? 0.5f : x;
        std::vector<float> out(in.size() * 2, 0.0f);
        const uint32_t channels = info->numAudioPorts / 2;
        for (uint32_t c = 0; c < channels; ++c) {
            plugin.connect(lv2::kFirstAudioPort + c, in.data());
            plugin.connect(lv2::kFirstAudioPort + channels + c, out.data() + c * in.size());
        }
        plugin.activate();
        plugin.run(static_cast<uint32_t>(in.size()));
        for (uint32_t c = 0; c < channels; ++c)
            for (size_t k = 0; k < in.size(); ++k) ASSERT_EQ(bits(out[c * in.size() + k]), bits(in[k])) << k;
    }
}

// The gain-change port of both plug-ins: 0 from the start, down while a
// loud tone is compressed, back to exactly 0 after its release; written
// after every run, also one of 0 frames or one without buffers, and back
// to 0 after activate().
TEST(Lv2GainChange, FallsDuringACompressedPassageAndReturnsToZero) {
    constexpr uint32_t kBlock = 256;
    for (const lv2::PluginInfo* info : lv2::kPlugins) {
        SCOPED_TRACE(info->name);
        PluginInstance plugin(korvane::testing::findDescriptor(info->uri), kRate);
        ASSERT_TRUE(plugin);
        float thresh = 0.3f;
        plugin.connect(0, &thresh);
        float gainChange = 99.0f;
        plugin.connect(lv2::gainChangePort(*info), &gainChange);
        plugin.activate();
        plugin.run(0);  // no buffers yet
        EXPECT_EQ(gainChange, 0.0f);

        std::vector<float> in(kBlock), out(kBlock);
        const uint32_t channels = info->numAudioPorts / 2;
        for (uint32_t c = 0; c < channels; ++c) {
            plugin.connect(lv2::kFirstAudioPort + c, in.data());
            plugin.connect(lv2::kFirstAudioPort + channels + c, out.data());
        }
        float lowest = 0.0f;
        for (int block = 0; block < 40; ++block) {
            const bool loud = block < 8;
            for (uint32_t k = 0; k < kBlock; ++k)
                in[k] = loud ? static_cast<float>(0.9 * std::sin(0.05 * (block * kBlock + k))) : 0.0f;
            plugin.run(kBlock);
            if (loud) lowest = std::min(lowest, gainChange);
        }
        EXPECT_LT(lowest, -10.0f);
        EXPECT_EQ(gainChange, 0.0f) << "after the release";

        // Loud again, then a run of 0 frames leaves the reading standing;
        // activate() starts the instance afresh.
        for (float& x : in) x = 0.9f;
        for (int block = 0; block < 4; ++block) plugin.run(kBlock);
        const float reading = gainChange;
        EXPECT_LT(reading, 0.0f);
        gainChange = 99.0f;
        plugin.run(0);
        EXPECT_EQ(bits(gainChange), bits(reading));
        plugin.activate();
        plugin.run(0);
        EXPECT_EQ(gainChange, 0.0f);
    }
}

}  // namespace
