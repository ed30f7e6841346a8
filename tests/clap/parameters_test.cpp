// The four controls as CLAP parameters: info from the control table, the
// VST 2.4 plug-in's display text for every value, typed text read back (one
// round trip gives the same text, and no text becomes a value outside the
// range or NaN), unknown IDs refused, and flush() applying the same values
// as process().
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "clap_test_host.h"
#include "controls.h"
#include "vst_test_host.h"

namespace {

using claphost::EventList;
using claphost::Instance;

const char* const kIds[] = {claphost::kStereoId, claphost::kMonoId};

TEST(ClapParameters, InfoFollowsTheControlTable) {
    for (const char* id : kIds) {
        auto instance = Instance::create(id);
        ASSERT_TRUE(instance);
        const clap_plugin_params_t* params = instance->params();
        const clap_plugin_t* p = instance->plugin();
        ASSERT_EQ(params->count(p), 4u);
        const char* const names[] = {"Thresh", "Attack", "Release", "Inv/Wet"};
        const double defaults[] = {1.0, static_cast<double>(0.382f), static_cast<double>(0.618f), 1.0};
        for (uint32_t i = 0; i < 4; ++i) {
            clap_param_info_t info;
            std::memset(&info, 0x55, sizeof info);
            ASSERT_TRUE(params->get_info(p, i, &info));
            EXPECT_EQ(info.id, i);
            EXPECT_EQ(info.flags, static_cast<uint32_t>(CLAP_PARAM_IS_AUTOMATABLE));
            EXPECT_EQ(info.cookie, nullptr);
            EXPECT_STREQ(info.name, names[i]);
            EXPECT_STREQ(info.module, "");
            EXPECT_EQ(info.min_value, 0.0);
            EXPECT_EQ(info.max_value, 1.0);
            EXPECT_EQ(info.default_value, defaults[i]);
            EXPECT_EQ(instance->value(i), defaults[i]);
        }
        clap_param_info_t info;
        for (uint32_t index : {4u, 5u, 0x80000000u, 0xFFFFFFFFu}) EXPECT_FALSE(params->get_info(p, index, &info));
        EXPECT_FALSE(params->get_info(p, 0, nullptr));
    }
}

TEST(ClapParameters, TextIsTheVst24DisplayText) {
    auto vst2 = vsthost::Plugin::open();
    ASSERT_TRUE(vst2);
    const double values[] = {0.0,   1.0,       0.5,         static_cast<double>(0.382f),
                             0.618, 0.1,       0.123456789, 0.999999,
                             1e-7,  -0.0,      0.25,        1.0 / 3.0,
                             5e-5,  0.9999999, 2.0,         -0.5,
                             1e9};
    for (const char* id : kIds) {
        auto instance = Instance::create(id);
        ASSERT_TRUE(instance);
        for (clap_id param = 0; param < 4; ++param) {
            for (double v : values) {
                vst2->setParameter(static_cast<VstInt32>(param), static_cast<float>(v));
                std::string want = vst2->textCall(effGetParamDisplay, static_cast<VstInt32>(param));
                want.resize(strnlen(want.c_str(), want.size()));
                EXPECT_EQ(instance->text(param, v), want) << id << " " << param << " " << v;
            }
        }
        // A buffer too small for the whole text, and unknown IDs, are refused.
        char small[8];
        EXPECT_FALSE(instance->params()->value_to_text(instance->plugin(), 0, 0.5, small, sizeof small));
        EXPECT_FALSE(instance->params()->value_to_text(instance->plugin(), 0, 0.5, nullptr, 64));
        for (clap_id bad : {4u, 0xFFFFFFFFu}) EXPECT_EQ(instance->text(bad, 0.5), "(refused)");
    }
}

TEST(ClapParameters, TypedTextReadsBackWithinTheRange) {
    auto instance = Instance::create(claphost::kStereoId);
    ASSERT_TRUE(instance);
    const clap_plugin_params_t* params = instance->params();
    const clap_plugin_t* p = instance->plugin();
    auto read = [&](clap_id id, const char* text, double& v) { return params->text_to_value(p, id, text, &v); };

    // Every text the plug-in shows reads back to a value showing the same.
    for (int k = 0; k <= 1000; ++k) {
        const double v = std::min(1.0, k / 1000.0 + (k % 7) * 1e-5);
        const std::string text = instance->text(k % 4, v);
        double back = -1.0;
        ASSERT_TRUE(read(k % 4, text.c_str(), back)) << text;
        EXPECT_EQ(instance->text(k % 4, back), text);
    }

    // Read as value, or refused (value unused): zero digits are zero
    // whatever the exponent, and nothing reads as NaN or outside 0..1.
    struct Case {
        const char* text;
        bool accepted;
        double value;
    };
    const Case cases[] = {
        {"0.25", true, 0.25},
        {" .5 ", true, 0.5},
        {"1", true, 1.0},
        {"-0", true, 0.0},
        {"2.5e-1", true, 0.25},
        {"7", true, 1.0},
        {"-3", true, 0.0},
        {"0e400", true, 0.0},
        {"0.0e999", true, 0.0},
        {"-0e9999", true, 0.0},
        {"0000000000e500", true, 0.0},
        {"1e999", false, 0},
        {"-1e999", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"0.5x", false, 0},
        {"0x1p-1", false, 0},
        {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        double v = -7.0;
        EXPECT_EQ(read(1, c.text, v), c.accepted) << '"' << c.text << '"';
        if (c.accepted) {
            EXPECT_EQ(v, c.value) << '"' << c.text << '"';
            EXPECT_FALSE(std::signbit(v)) << '"' << c.text << '"';
        }
    }
    double v = 0.0;
    EXPECT_FALSE(read(4, "0.5", v));
    EXPECT_FALSE(read(0, nullptr, v));
    EXPECT_FALSE(params->text_to_value(p, 0, "0.5", nullptr));
}

TEST(ClapParameters, UnknownIdsAreRefused) {
    auto instance = Instance::create(claphost::kMonoId);
    ASSERT_TRUE(instance);
    double v = 0.0;
    for (clap_id bad : {4u, 100u, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_FALSE(instance->params()->get_value(instance->plugin(), bad, &v)) << bad;
    EXPECT_FALSE(instance->params()->get_value(instance->plugin(), 0, nullptr));
}

// Events with the values a host sends, then what get_value reports after a
// flush and after a process() call of the same list: the same floats,
// clamped into the range, only core-space value events for known IDs.
TEST(ClapParameters, FlushAppliesWhatProcessWould) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    EventList events;
    events.value(0, 0, 0.3);
    events.value(0, 1, 0.123456789);
    events.value(0, 1, 0.2);     // the later value for a parameter stands
    events.value(0, 2, 0.9, 7);  // another event space: ignored
    events.value(0, 9, 0.5);     // unknown ID: ignored
    events.value(0, 3, 1.5);
    clap_event_param_gesture_t gesture{{sizeof gesture, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0},
                                       3};
    events.raw(&gesture.header);
    clap_event_param_value_t cut{};
    cut.header = {sizeof(clap_event_header_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    events.raw(&cut.header);  // shorter than its type: ignored
    const double want[] = {static_cast<double>(0.3f), static_cast<double>(0.2f), static_cast<double>(0.618f), 1.0};

    EventList more;
    more.value(0, 0, -inf);
    more.value(0, 2, nan);  // NaN takes the minimum
    more.value(0, 3, inf);
    const double wantMore[] = {0.0, static_cast<double>(0.2f), 0.0, 1.0};

    for (const char* id : kIds) {
        for (bool viaProcess : {false, true}) {
            SCOPED_TRACE(std::string(id) + (viaProcess ? " process" : " flush"));
            auto instance = Instance::create(id);
            ASSERT_TRUE(instance);
            std::vector<float> l(4, 0.25f), r(4, -0.25f);
            float* channels[2] = {l.data(), r.data()};
            const uint32_t n = std::strcmp(id, claphost::kMonoId) == 0 ? 1 : 2;
            auto apply = [&](const EventList& list) {
                if (viaProcess) {
                    ASSERT_TRUE(instance->activate(44100.0));
                    EXPECT_EQ(instance->process(channels, channels, n, 4, &list), CLAP_PROCESS_CONTINUE);
                } else {
                    instance->flush(list);
                }
            };
            apply(events);
            for (clap_id i = 0; i < 4; ++i) EXPECT_EQ(instance->value(i), want[i]) << i;
            apply(more);
            for (clap_id i = 0; i < 4; ++i) EXPECT_EQ(instance->value(i), wantMore[i]) << i;
            EXPECT_EQ(instance->host().wrongThreadCalls, 0);
        }
    }
}

}  // namespace
