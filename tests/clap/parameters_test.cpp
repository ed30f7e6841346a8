// The four controls as CLAP parameters: info from the control table, the
// VST 2.4 plug-in's display text for every value, typed text read back (one
// round trip gives the same text, and no text becomes a value outside the
// range or NaN), unknown IDs refused, and flush() applying the same values
// as process(); and the read-only gain-change meter after the controls.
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
        ASSERT_EQ(params->count(p), 5u);  // and the meter (below)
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
        for (uint32_t index : {5u, 6u, 0x80000000u, 0xFFFFFFFFu}) EXPECT_FALSE(params->get_info(p, index, &info));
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
        for (clap_id bad : {5u, 0xFFFFFFFFu}) EXPECT_EQ(instance->text(bad, 0.5), "(refused)");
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
    for (clap_id bad : {5u, 100u, 0x80000000u, 0xFFFFFFFFu})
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

constexpr clap_id kMeter = 4;

// The meter: ID 4, read-only (not automatable, so no host records or saves
// it), in dB from -60 to 60, its text one decimal and the unit; typed text
// is refused, and 0 dB is its value before any block.
TEST(ClapGainChange, IsAReadOnlyParameterAfterTheControls) {
    for (const char* id : kIds) {
        SCOPED_TRACE(id);
        auto instance = Instance::create(id);
        ASSERT_TRUE(instance);
        clap_param_info_t info;
        std::memset(&info, 0x55, sizeof info);
        ASSERT_TRUE(instance->params()->get_info(instance->plugin(), 4, &info));
        EXPECT_EQ(info.id, kMeter);
        EXPECT_EQ(info.flags, static_cast<uint32_t>(CLAP_PARAM_IS_READONLY));
        EXPECT_EQ(info.cookie, nullptr);
        EXPECT_STREQ(info.name, "Gain Change");
        EXPECT_STREQ(info.module, "");
        EXPECT_EQ(info.min_value, -60.0);
        EXPECT_EQ(info.max_value, 60.0);
        EXPECT_EQ(info.default_value, 0.0);
        EXPECT_EQ(instance->value(kMeter), 0.0);
        const struct {
            double value;
            const char* text;
        } texts[] = {{0.0, "0.0 dB"},     {-0.04, "0.0 dB"}, {-12.34, "-12.3 dB"},    {6.02, "6.0 dB"},
                     {-75.0, "-60.0 dB"}, {1e9, "60.0 dB"},  {std::nan(""), "0.0 dB"}};
        for (const auto& t : texts) EXPECT_EQ(instance->text(kMeter, t.value), t.text) << t.value;
        char small[8];  // "-60.0 dB" and its zero need 9
        EXPECT_FALSE(instance->params()->value_to_text(instance->plugin(), kMeter, -60.0, small, sizeof small));
        double v = -7.0;
        EXPECT_FALSE(instance->params()->text_to_value(instance->plugin(), kMeter, "-6.0", &v));
        EXPECT_EQ(v, -7.0);
    }
}

// Through process(): every block with frames sends one value event of the
// meter at its start, which get_value answers too; it falls while a loud
// tone is compressed and is back at exactly 0 dB after its release. A block
// without frames sends none; a value a host sends for it changes nothing;
// the saved state does not change; activation starts it at 0 again.
template <class Sample>
std::vector<double> meterOverAPassage(const char* id) {
    constexpr uint32_t kBlock = 256;
    std::vector<double> readings;
    auto instance = Instance::create(id);
    EXPECT_TRUE(instance);
    if (!instance || !instance->activate(44100.0)) return readings;
    const uint32_t channels = std::strcmp(id, claphost::kMonoId) == 0 ? 1 : 2;
    EventList events;
    events.value(0, 0, 0.3);         // Thresh
    events.value(0, kMeter, -30.0);  // for the meter: ignored
    std::vector<uint8_t> saved;
    std::vector<Sample> left(kBlock), right(kBlock);
    Sample* buffers[2] = {left.data(), right.data()};
    claphost::OutputEvents out;
    for (int block = 0; block < 40; ++block) {
        for (uint32_t k = 0; k < kBlock; ++k)
            left[k] = right[k] =
                block < 8 ? static_cast<Sample>(0.9 * std::sin(0.05 * (block * kBlock + k))) : Sample{0};
        out.clear();
        EXPECT_EQ(instance->process(buffers, buffers, channels, kBlock, block == 0 ? &events : nullptr, &out),
                  CLAP_PROCESS_CONTINUE);
        if (block == 0) instance->save(saved);
        EXPECT_EQ(out.values().size(), 1u);
        if (out.values().size() != 1) return readings;
        const clap_event_param_value_t& e = out.values()[0];
        EXPECT_EQ(e.header.size, sizeof e);
        EXPECT_EQ(e.header.time, 0u);
        EXPECT_EQ(e.param_id, kMeter);
        EXPECT_EQ(e.cookie, nullptr);
        EXPECT_EQ(e.note_id, -1);
        EXPECT_EQ(instance->value(kMeter), e.value);
        readings.push_back(e.value);
    }
    out.clear();
    EXPECT_EQ(instance->process(buffers, buffers, channels, 0, nullptr, &out), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE(out.values().empty());
    std::vector<uint8_t> now;
    EXPECT_TRUE(instance->save(now));
    EXPECT_EQ(now, saved);
    EXPECT_EQ(saved.size(), 16u);
    instance->deactivate();
    EXPECT_TRUE(instance->activate(44100.0));
    EXPECT_EQ(instance->value(kMeter), 0.0);
    return readings;
}

TEST(ClapGainChange, FallsDuringACompressedPassageAndReturnsToZero) {
    const std::vector<double> stereo = meterOverAPassage<float>(claphost::kStereoId);
    const std::vector<double> stereo64 = meterOverAPassage<double>(claphost::kStereoId);
    const std::vector<double> mono = meterOverAPassage<float>(claphost::kMonoId);
    for (const std::vector<double>* r : {&stereo, &stereo64, &mono}) {
        ASSERT_EQ(r->size(), 40u);
        EXPECT_LT(*std::min_element(r->begin(), r->begin() + 8), -10.0);
        EXPECT_EQ(r->back(), 0.0);
    }
    // Two instances draw different seeds, which the denormal guard's noise
    // carries into the gain by a hair.
    for (size_t b = 0; b < stereo.size(); ++b) EXPECT_NEAR(stereo[b], stereo64[b], 1e-3) << b;
}

}  // namespace
