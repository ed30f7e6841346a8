// The four controls as VST3 parameters: the VST 2.4 plug-in's names,
// defaults and display texts, read back from typed text, and values that
// reach the processor; and the read-only gain-change meter after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "controls.h"
#include "vst3_test_host.h"
#include "vst_test_host.h"

namespace {

using namespace vst3;
using vst3host::Instance;
using vst3host::ParamQueue;

TEST(Vst3Parameters, FourControlsFromTheTable) {
    auto instance = Instance::create();
    ASSERT_TRUE(instance);
    IEditController& c = *instance->controller;
    ASSERT_EQ(c.getParameterCount(), 5);  // and the meter (below)
    const char* const names[] = {"Thresh", "Attack", "Release", "Inv/Wet"};
    const double defaults[] = {1.0, 0.38199999928474426, 0.6179999709129333, 1.0};
    for (int32_t i = 0; i < 4; ++i) {
        ParameterInfo info{};
        ASSERT_EQ(c.getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, static_cast<ParamID>(i));
        EXPECT_EQ(vst3host::toAscii(info.title), names[i]);
        EXPECT_EQ(vst3host::toAscii(info.shortTitle), names[i]);
        EXPECT_EQ(vst3host::toAscii(info.units), "");
        EXPECT_EQ(info.stepCount, 0);
        EXPECT_EQ(info.defaultNormalizedValue, defaults[i]);
        EXPECT_EQ(info.unitId, 0);
        EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
        EXPECT_EQ(c.getParamNormalized(static_cast<ParamID>(i)), defaults[i]);
        EXPECT_EQ(c.normalizedParamToPlain(static_cast<ParamID>(i), 0.25), 0.25);
        EXPECT_EQ(c.plainParamToNormalized(static_cast<ParamID>(i), 0.75), 0.75);
    }
    ParameterInfo info{};
    EXPECT_EQ(c.getParameterInfo(5, info), kInvalidArgument);
    EXPECT_EQ(c.getParameterInfo(-1, info), kInvalidArgument);
}

TEST(Vst3Parameters, ValuesAreStoredAsTheVst24PluginStoresThem) {
    auto instance = Instance::create();
    ASSERT_TRUE(instance);
    IEditController& c = *instance->controller;
    EXPECT_EQ(c.setParamNormalized(1, 0.25), kResultOk);
    EXPECT_EQ(c.getParamNormalized(1), 0.25);
    // A float, like the VST 2.4 parameter, and not clamped.
    EXPECT_EQ(c.setParamNormalized(2, 0.1), kResultOk);
    EXPECT_EQ(c.getParamNormalized(2), static_cast<double>(0.1f));
    EXPECT_EQ(c.setParamNormalized(0, 1.5), kResultOk);
    EXPECT_EQ(c.getParamNormalized(0), 1.5);
    for (ParamID bad : {5u, 0xFFFFFFFFu}) {
        EXPECT_EQ(c.setParamNormalized(bad, 0.5), kInvalidArgument);
        EXPECT_EQ(c.getParamNormalized(bad), 0.0);
    }
    EXPECT_EQ(c.getParamNormalized(3), 1.0);
}

std::string displayOf(IEditController& c, ParamID id, double value) {
    String128 text;
    // Filled with a non-zero pattern, so that a text written without its terminator shows up as
    // trailing garbage instead of being ended by a zero that happened to be there.
    for (char16& u : text) u = 0xA5A5;
    if (c.getParamStringByValue(id, value, text) != kResultOk) return "<refused>";
    return vst3host::toAscii(text);
}

// getParamStringByValue gives the VST 2.4 plug-in's display text of the
// same value, for values in range and out of it.
TEST(Vst3Parameters, DisplayTextsAreTheVst24PluginsTexts) {
    auto instance = Instance::create();
    auto vst2 = vsthost::Plugin::open();
    ASSERT_TRUE(instance && vst2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f,  0.1f,  0.25f, 0.382f,    0.5f,        0.618f, 0.7f,  0.9f, 1.0f,   1.5f,
                            12.5f, -0.5f, 1e-7f, 0.999999f, 12345678.0f, 1e9f,   -0.0f, nan,  3.0e38f};
    for (float v : values) {
        for (int i = 0; i < 4; ++i) {
            vst2->setParameter(i, v);
            const std::string want = vst2->textCall(effGetParamDisplay, i);
            EXPECT_EQ(displayOf(*instance->controller, static_cast<ParamID>(i), static_cast<double>(v)),
                      want.substr(0, want.find('\0')))
                << "value " << v << ", parameter " << i;
        }
    }
    // The texts a new instance shows, and an index that is no parameter.
    EXPECT_EQ(displayOf(*instance->controller, 1, 0.38199999928474426), "0.381999");
    EXPECT_EQ(displayOf(*instance->controller, 0, 1.0), "1.000000");
    EXPECT_EQ(displayOf(*instance->controller, 5, 0.5), "<refused>");
}

// Typed text back to a value: the display texts and plain numbers, clamped
// into 0..1; anything else is refused.
TEST(Vst3Parameters, TextReadsBackAsAValue) {
    auto instance = Instance::create();
    ASSERT_TRUE(instance);
    IEditController& c = *instance->controller;
    struct Case {
        const char* text;
        tresult answer;
        double value;
    };
    // A value is the smallest float at or above the number; zero digits read
    // as zero whatever the exponent; a number beyond a double's range is
    // refused.
    const Case cases[] = {
        {"0.250000", kResultOk, 0.25},
        {"0.381999", kResultOk, 0.38199901580810547},
        {"1.000000", kResultOk, 1.0},
        {"0", kResultOk, 0.0},
        {" .5 ", kResultOk, 0.5},
        {"+0.75", kResultOk, 0.75},
        {"1e-1", kResultOk, 0.10000000149011612},
        {"2.5E-01", kResultOk, 0.25},
        {"1.5", kResultOk, 1.0},
        {"-0.50000", kResultOk, 0.0},
        {"12.50000", kResultOk, 1.0},
        {"", kResultFalse, 0},
        {"abc", kResultFalse, 0},
        {"0.5x", kResultFalse, 0},
        {".", kResultFalse, 0},
        {"1e", kResultFalse, 0},
        {"0,5", kResultFalse, 0},
        {"nan", kResultFalse, 0},
        {"0e400", kResultOk, 0.0},
        {"0.0e999", kResultOk, 0.0},
        {"-0e9999", kResultOk, 0.0},
        {"00000e500", kResultOk, 0.0},
        {"1e400", kResultFalse, 0},
        {"-1e400", kResultFalse, 0},
    };
    instance->start(kSample32, 48000.0);
    for (const Case& k : cases) {
        std::vector<char16> text = vst3host::toString16(k.text);
        double value = -7.0;
        EXPECT_EQ(c.getParamValueByString(2, text.data(), value), k.answer) << '"' << k.text << '"';
        EXPECT_EQ(value, k.answer == kResultOk ? k.value : -7.0) << '"' << k.text << '"';
        if (k.answer != kResultOk) continue;
        // A host stores what the text gave, for every control: the audio
        // stays finite.
        for (ParamID id = 0; id < 4; ++id) {
            ASSERT_EQ(c.getParamValueByString(id, text.data(), value), kResultOk);
            c.setParamNormalized(id, value);
        }
        std::vector<float> left(64, 0.5f), right(64, -0.25f);
        float* channels[2] = {left.data(), right.data()};
        ASSERT_EQ(instance->process(channels, channels, 64), kResultOk);
        EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float x) { return std::isfinite(x); }) &&
                    std::all_of(right.begin(), right.end(), [](float x) { return std::isfinite(x); }))
            << '"' << k.text << '"';
    }
    // Every display text of a value in range reads back as its decimals.
    for (double v : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        std::vector<char16> text = vst3host::toString16(displayOf(c, 0, v));
        double back = -1.0;
        ASSERT_EQ(c.getParamValueByString(0, text.data(), back), kResultOk);
        EXPECT_EQ(back, v);
    }
    // A typed text shows again as typed, also where the float nearest its
    // number would show one digit lower.
    for (const char* typed : {"0.008009", "0.381999", "0.100000", "0.999999"}) {
        std::vector<char16> text = vst3host::toString16(typed);
        double back = -1.0;
        ASSERT_EQ(c.getParamValueByString(0, text.data(), back), kResultOk);
        EXPECT_EQ(displayOf(c, 0, back), typed);
    }
    std::vector<char16> text = vst3host::toString16("0.5");
    double value = 0;
    EXPECT_EQ(c.getParamValueByString(5, text.data(), value), kInvalidArgument);
}

constexpr ParamID kMeter = 4;

// The meter: ID 4, in dB from -60 to 60 over 0..1, read-only (so not
// automatable, and not a value hosts save); its texts one decimal; typed
// text refused; a value the host hands back changes nothing.
TEST(Vst3GainChange, IsAReadOnlyParameterAfterTheControls) {
    auto instance = Instance::create();
    ASSERT_TRUE(instance);
    IEditController& c = *instance->controller;
    ParameterInfo info{};
    ASSERT_EQ(c.getParameterInfo(4, info), kResultOk);
    EXPECT_EQ(info.id, kMeter);
    EXPECT_EQ(vst3host::toAscii(info.title), "Gain Change");
    EXPECT_EQ(vst3host::toAscii(info.shortTitle), "Gain");
    EXPECT_EQ(vst3host::toAscii(info.units), "dB");
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_EQ(info.defaultNormalizedValue, 0.5);
    EXPECT_EQ(info.flags, ParameterInfo::kIsReadOnly);
    EXPECT_EQ(c.getParamNormalized(kMeter), 0.5);  // 0 dB before any block

    const struct {
        double normalized;
        double plain;
        const char* text;
    } cases[] = {
        {0.0, -60.0, "-60.0"}, {0.25, -30.0, "-30.0"}, {0.5, 0.0, "0.0"},    {0.4999, -0.012, "0.0"},
        {0.45, -6.0, "-6.0"},  {1.0, 60.0, "60.0"},    {1.5, 120.0, "60.0"}, {-1.0, -180.0, "-60.0"},
    };
    for (const auto& k : cases) {
        EXPECT_NEAR(c.normalizedParamToPlain(kMeter, k.normalized), k.plain, 1e-9) << k.normalized;
        EXPECT_NEAR(c.plainParamToNormalized(kMeter, k.plain), k.normalized, 1e-12) << k.plain;
        EXPECT_EQ(displayOf(c, kMeter, k.normalized), k.text) << k.normalized;
    }
    std::vector<char16> text = vst3host::toString16("-6.0");
    double value = -7.0;
    EXPECT_EQ(c.getParamValueByString(kMeter, text.data(), value), kResultFalse);
    EXPECT_EQ(value, -7.0);
    EXPECT_EQ(c.setParamNormalized(kMeter, 0.1), kResultOk);
    EXPECT_EQ(c.getParamNormalized(kMeter), 0.5);
}

// Through process(): each block that has samples writes one point of the
// meter into the host's output changes, which the controller answers too;
// it falls while a loud tone is compressed and is back at exactly 0 dB
// after its release, alike for both sample sizes. The saved state stays
// the controls' 16 bytes throughout.
template <class Sample>
std::vector<double> meterOverAPassage(int32_t sampleSize) {
    constexpr int32_t kBlock = 256;
    std::vector<double> values;
    auto instance = Instance::create();
    EXPECT_TRUE(instance);
    if (!instance) return values;
    instance->start(sampleSize, 44100.0);
    IEditController& c = *instance->controller;
    c.setParamNormalized(0, 0.3);
    const std::vector<unsigned char> saved = instance->state();
    std::vector<Sample> left(kBlock), right(kBlock);
    Sample* channels[2] = {left.data(), right.data()};
    for (int block = 0; block < 40; ++block) {
        for (int32_t k = 0; k < kBlock; ++k)
            left[static_cast<size_t>(k)] = right[static_cast<size_t>(k)] =
                block < 8 ? static_cast<Sample>(0.9 * std::sin(0.05 * (block * kBlock + k))) : Sample{0};
        vst3host::ParameterChanges out;
        EXPECT_EQ(instance->process(channels, channels, kBlock, nullptr, &out), kResultOk);
        EXPECT_EQ(out.queues().size(), 1u);
        if (out.queues().size() != 1) return values;
        ParamQueue& queue = *out.queues()[0];
        EXPECT_EQ(queue.getParameterId(), kMeter);
        EXPECT_EQ(queue.getPointCount(), 1);
        int32_t offset = -1;
        double value = -1.0;
        EXPECT_EQ(queue.getPoint(0, offset, value), kResultOk);
        EXPECT_EQ(offset, 0);
        EXPECT_EQ(c.getParamNormalized(kMeter), value);
        values.push_back(c.normalizedParamToPlain(kMeter, value));
    }
    // A call without samples writes nothing.
    vst3host::ParameterChanges out;
    EXPECT_EQ(instance->process(channels, channels, 0, nullptr, &out), kResultOk);
    EXPECT_TRUE(out.queues().empty());
    EXPECT_EQ(instance->state(), saved);
    EXPECT_EQ(saved.size(), 16u);
    return values;
}

TEST(Vst3GainChange, FallsDuringACompressedPassageAndReturnsToZero) {
    const std::vector<double> single = meterOverAPassage<float>(kSample32);
    const std::vector<double> doubles = meterOverAPassage<double>(kSample64);
    ASSERT_EQ(single.size(), 40u);
    ASSERT_EQ(doubles.size(), 40u);
    // Two instances draw different seeds, which the denormal guard's noise
    // carries into the gain by a hair (the core holds the two sample types
    // to the same bits over one state).
    for (size_t b = 0; b < single.size(); ++b) EXPECT_NEAR(single[b], doubles[b], 1e-3) << b;
    EXPECT_LT(*std::min_element(single.begin(), single.begin() + 8), -10.0);
    EXPECT_EQ(single.back(), 0.0);
}

}  // namespace
