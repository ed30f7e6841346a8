// The saved state is the VST 2.4 plug-in's 16-byte chunk, restored with the
// same clamp, by the component and by the controller; a stream that ends
// early or fails is ignored whole, and nothing is read past what it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "control_state.h"
#include "vst3_test_host.h"
#include "vst_test_host.h"

namespace {

using namespace vst3;
using vst3host::Instance;
using vst3host::MemoryStream;

using Bytes = std::vector<unsigned char>;

// The saved state of these four values, unclamped.
Bytes stateOf(float a, float b, float c, float d) {
    const korvane::ControlStateBytes bytes = korvane::encodeControlState({a, b, c, d});
    return Bytes(bytes.begin(), bytes.end());
}

std::vector<double> values(Instance& instance) {
    std::vector<double> v;
    for (ParamID i = 0; i < 4; ++i) v.push_back(instance.controller->getParamNormalized(i));
    return v;
}

TEST(Vst3State, ANewInstanceSavesTheVst24PluginsChunk) {
    auto instance = Instance::create();
    auto vst2 = vsthost::Plugin::open();
    ASSERT_TRUE(instance && vst2);
    tresult answer = kInternalError;
    const Bytes state = instance->state(&answer);
    EXPECT_EQ(answer, kResultOk);
    const Bytes want = {0x00, 0x00, 0x80, 0x3F, 0x81, 0x95, 0xC3, 0x3E, 0x3F, 0x35, 0x1E, 0x3F, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(state, want);
    EXPECT_EQ(state, vst2->getChunk());

    // Changed the same way, the two save the same bytes.
    const float set[] = {0.3f, 0.1f, 1.5f, 0.2f};
    for (int i = 0; i < 4; ++i) {
        vst2->setParameter(i, set[i]);
        instance->controller->setParamNormalized(static_cast<ParamID>(i), static_cast<double>(set[i]));
    }
    EXPECT_EQ(instance->state(), vst2->getChunk());
    EXPECT_EQ(instance->component->getState(nullptr), kInvalidArgument);
}

// Restores through the component or the controller; each case starts from
// the same non-default values, so an ignored stream shows.
TEST(Vst3State, RestoreClampsAndIgnoresShortOrBrokenStreams) {
    const Bytes valid = stateOf(-1.0f, 2.0f, 0.5f, 0.75f);
    Bytes longer = valid;
    longer.insert(longer.end(), {1, 2, 3, 4, 5});
    const std::vector<double> start = {0.125, 0.25, 0.375, 0.625};
    const std::vector<double> restored = {0.0, 1.0, 0.5, 0.75};
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t readLimit;
        size_t failAfter;
        tresult answer;
        std::vector<double> after;
    };
    const Case cases[] = {
        {"16 bytes", valid, INT32_MAX, SIZE_MAX, kResultOk, restored},
        {"longer: the first 16 bytes", longer, INT32_MAX, SIZE_MAX, kResultOk, restored},
        {"handed out 3 bytes a read", valid, 3, SIZE_MAX, kResultOk, restored},
        {"15 bytes", Bytes(valid.begin(), valid.end() - 1), INT32_MAX, SIZE_MAX, kResultFalse, start},
        {"empty", {}, INT32_MAX, SIZE_MAX, kResultFalse, start},
        {"fails after 8 bytes", valid, 4, 8, kResultFalse, start},
        {"fails at once", valid, INT32_MAX, 0, kResultFalse, start},
        {"-0.0 and a NaN kept",
         stateOf(-0.0f, 1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()),
         INT32_MAX,
         SIZE_MAX,
         kResultOk,
         {}},
    };
    for (bool throughController : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (throughController ? ", controller" : ", component"));
            auto instance = Instance::create();
            ASSERT_TRUE(instance);
            for (ParamID i = 0; i < 4; ++i) instance->controller->setParamNormalized(i, start[i]);
            MemoryStream stream(c.bytes);
            stream.readLimit = c.readLimit;
            stream.failAfter = c.failAfter;
            const tresult answer = throughController ? instance->controller->setComponentState(&stream)
                                                     : instance->component->setState(&stream);
            EXPECT_EQ(answer, c.answer);
            // Nothing taken from the stream beyond the state's 16 bytes.
            EXPECT_LE(stream.position(), 16u);
            EXPECT_EQ(stream.references(), 1u);
            if (!c.after.empty()) {
                EXPECT_EQ(values(*instance), c.after);
            } else {
                const std::vector<double> v = values(*instance);
                EXPECT_TRUE(v[0] == 0.0 && std::signbit(v[0]));
                EXPECT_TRUE(std::isnan(v[3]));
            }
        }
    }
    auto instance = Instance::create();
    EXPECT_EQ(instance->component->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(instance->controller->setComponentState(nullptr), kInvalidArgument);
}

// A state saved by either plug-in restores in the other.
TEST(Vst3State, ChunksAndStatesAreInterchangeable) {
    auto instance = Instance::create();
    auto vst2 = vsthost::Plugin::open();
    ASSERT_TRUE(instance && vst2);
    const Bytes saved = stateOf(0.2f, 3.0f, -0.25f, 0.6f);
    vst2->setChunk(saved.data(), static_cast<VstIntPtr>(saved.size()));
    ASSERT_EQ(instance->setState(vst2->getChunk()), kResultOk);
    EXPECT_EQ(instance->state(), vst2->getChunk());
    EXPECT_EQ(values(*instance), (std::vector<double>{0.2f, 1.0, 0.0, 0.6f}));

    instance->controller->setParamNormalized(3, 0.9);
    const Bytes fromVst3 = instance->state();
    vst2->setChunk(fromVst3.data(), static_cast<VstIntPtr>(fromVst3.size()));
    EXPECT_EQ(vst2->getParameter(3), 0.9f);
}

// The controller has nothing of its own to save: its state calls neither
// read nor write, and change nothing.
TEST(Vst3State, ControllerStateIsEmpty) {
    auto instance = Instance::create();
    ASSERT_TRUE(instance);
    instance->controller->setParamNormalized(0, 0.5);
    MemoryStream out;
    EXPECT_EQ(instance->controller->getState(&out), kResultOk);
    EXPECT_TRUE(out.bytes().empty());
    MemoryStream in(stateOf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(instance->controller->setState(&in), kResultOk);
    EXPECT_EQ(in.position(), 0u);
    EXPECT_EQ(instance->controller->getParamNormalized(0), 0.5);
}

}  // namespace
