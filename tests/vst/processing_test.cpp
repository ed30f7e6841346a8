// The record's processing entries give the core stereo processor's bits for
// the same samples, controls, sample rate and generator seeds, on every
// platform the library is built for. The seeds come from rand(): the test
// seeds the C library with srand before creating instances and derives the
// seeds they will draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls.h"
#include "noise_source.h"
#include "stereo_processor.h"
#include "test_signals.h"
#include "vst_test_host.h"

namespace {

using vsthost::Plugin;

struct Case {
    korvane::ControlSet controls;
    float sampleRate;  // 0: never set, the base's 44100 applies
    float level;
};

const Case kCases[] = {
    {korvane::kDefaultControls, 0.0f, 0.5f},     // bypassed: guard and dither only
    {{0.3f, 0.382f, 0.618f, 1.0f}, 0.0f, 0.8f},  // wet mode
    {{0.5f, 0.1f, 0.9f, 0.2f}, 48000.0f, 0.6f},  // inverse mode
    {{0.0f, 1.0f, 0.0f, 0.5f}, 96000.0f, 2.0f},  // fastest attack, slowest release, loud
    {{0.2f, 0.0f, 1.0f, 0.75f}, 22050.0f, 0.1f},
};

// One call of the sequence each case runs: path, frame count, in place.
struct Call {
    bool doublePath;
    int frames;
    bool inPlace;
};
const Call kCalls[] = {{false, 512, false}, {true, 300, false}, {false, 1, false}, {false, 0, false},
                       {true, 0, false},    {false, 700, true}, {true, 257, true}, {false, 64, false}};

// One call through the plug-in (by the record) and through the core (on the
// model of the state the instance should hold), on the same samples widened
// to Sample; compares bits, the sample past the block included.
template <class Sample>
void compareCall(Plugin& plugin, korvane::StereoState& model, double rate, const korvane::ControlSet& controls,
                 const Call& call, const std::vector<float>& left, const std::vector<float>& right) {
    const size_t n = left.size();
    std::vector<Sample> l(left.begin(), left.end()), r(right.begin(), right.end());
    std::vector<Sample> outL(n, Sample(7)), outR(n, Sample(7)), wantL(n, Sample(7)), wantR(n, Sample(7));
    const Sample* in[2] = {l.data(), r.data()};
    Sample* want[2] = {wantL.data(), wantR.data()};
    korvane::processStereoBlock(model, rate, controls, in, want, call.frames);
    if (call.inPlace) {
        outL = l;
        outR = r;
        // The sample past the block keeps its input value.
        wantL[n - 1] = l[n - 1];
        wantR[n - 1] = r[n - 1];
    }
    Sample* inPlugin[2] = {call.inPlace ? outL.data() : l.data(), call.inPlace ? outR.data() : r.data()};
    Sample* out[2] = {outL.data(), outR.data()};
    plugin.process(inPlugin, out, call.frames);
    EXPECT_EQ(std::memcmp(outL.data(), wantL.data(), n * sizeof(Sample)), 0) << call.frames;
    EXPECT_EQ(std::memcmp(outR.data(), wantR.data(), n * sizeof(Sample)), 0) << call.frames;
}

// Drives one instance and the core with the same calls.
void runAndCompare(Plugin& plugin, korvane::StereoState& model, const Case& c, uint32_t signalSeed) {
    const korvane::ControlSet controls = c.controls;
    for (int i = 0; i < korvane::kNumControls; ++i) plugin.setParameter(i, korvane::controlValue(controls, i));
    if (c.sampleRate > 0.0f) plugin.dispatch(effSetSampleRate, 0, 0, nullptr, c.sampleRate);
    plugin.dispatch(effMainsChanged, 0, 1);
    const double rate = static_cast<double>(c.sampleRate > 0.0f ? c.sampleRate : 44100.0f);

    uint32_t seed = signalSeed;
    for (const Call& call : kCalls) {
        const size_t n = static_cast<size_t>(call.frames) + 1;  // one spare sample to check
        const std::vector<float> l = korvane::testing::noiseWithGuardedSamples(n, seed++, c.level);
        const std::vector<float> r = korvane::testing::noiseWithGuardedSamples(n, seed++, c.level);
        if (call.doublePath) {
            compareCall<double>(plugin, model, rate, controls, call, l, r);
        } else {
            compareCall<float>(plugin, model, rate, controls, call, l, r);
        }
    }
}

// The seeds the next instance created will draw from rand().
korvane::StereoState nextInstanceState() {
    korvane::StereoState s{};
    korvane::seedNoise(s.noiseL);
    korvane::seedNoise(s.noiseR);
    return s;
}

TEST(Processing, MatchesTheCoreBitForBit) {
    vsthost::PluginLibrary::instance();  // loaded before the C library is seeded
    unsigned seed = 1;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "case with A=" << c.controls.A << " rate " << c.sampleRate);
        std::srand(seed);
        auto plugin = Plugin::open();
        ASSERT_TRUE(plugin);
        std::srand(seed);
        korvane::StereoState state = nextInstanceState();
        runAndCompare(*plugin, state, c, 100 * seed);
        ++seed;
    }
}

// A second instance draws the rand() values after the first one's, and the
// two keep separate states however their calls interleave.
TEST(Processing, InstancesHaveConsecutiveSeedsAndIndependentState) {
    vsthost::PluginLibrary::instance();
    std::srand(4242);
    auto first = Plugin::open();
    auto second = Plugin::open("main");
    ASSERT_TRUE(first && second);
    std::srand(4242);
    korvane::StereoState firstState = nextInstanceState();
    korvane::StereoState secondState = nextInstanceState();
    EXPECT_NE(firstState.noiseL, secondState.noiseL);
    runAndCompare(*first, firstState, kCases[1], 7);
    runAndCompare(*second, secondState, kCases[2], 7);
    // The first continues from its own state, untouched by the second.
    runAndCompare(*first, firstState, kCases[1], 8);
}

}  // namespace
