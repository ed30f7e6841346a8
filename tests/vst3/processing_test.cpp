// process() gives the bits the VST 2.4 plug-in gives for the same host
// calls: the core stereo processor's, from the seeds rand() gives when the
// instance is created, on both sample sizes, any block length, in place or
// not; parameter changes inside a block as that plug-in with the block split
// there; and nothing resets the processor afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls.h"
#include "stereo_processor.h"
#include "test_signals.h"
#include "vst3_test_host.h"
#include "vst_test_host.h"

namespace {

using namespace vst3;
using korvane::testing::noiseWithGuardedSamples;
using vst3host::Instance;

// Same bits in both, sample for sample.
template <class Sample>
bool sameBits(const std::vector<Sample>& a, const std::vector<Sample>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Sample)) == 0);
}

// An instance created right after srand(seed), and the core state it holds.
struct Seeded {
    std::unique_ptr<Instance> instance;
    korvane::StereoState model;
};
Seeded createSeeded(unsigned seed) {
    vst3host::Module::instance();  // loaded before the C library is seeded
    std::srand(seed);
    Seeded s{Instance::create(), {}};
    std::srand(seed);
    s.model = korvane::freshStereoState();  // the seeds the instance drew
    return s;
}

struct Call {
    bool doublePath;
    int frames;
    bool inPlace;
};
const Call kCalls[] = {{false, 512, false}, {true, 300, false}, {false, 1, false}, {false, 0, false}, {true, 0, false},
                       {false, 701, true},  {true, 257, true},  {true, 1, false},  {false, 64, false}};

// Runs one call through the instance and the same through the core on the
// model state; compares every output bit and the sample past the block.
template <class Sample>
void compareCall(Instance& instance, korvane::StereoState& model, double rate, const korvane::ControlSet& controls,
                 const Call& call, uint32_t seed, float level) {
    const size_t n = static_cast<size_t>(call.frames) + 1;
    const std::vector<float> l = noiseWithGuardedSamples(n, seed, level),
                             r = noiseWithGuardedSamples(n, seed + 1, level);
    std::vector<Sample> inL(l.begin(), l.end()), inR(r.begin(), r.end());
    std::vector<Sample> outL(n, Sample(7)), outR(n, Sample(7)), wantL(n, Sample(7)), wantR(n, Sample(7));
    const Sample* coreIn[2] = {inL.data(), inR.data()};
    Sample* coreOut[2] = {wantL.data(), wantR.data()};
    korvane::processStereoBlock(model, rate, controls, coreIn, coreOut, call.frames);
    if (call.inPlace) {
        outL = inL;
        outR = inR;
        wantL[n - 1] = inL[n - 1];
        wantR[n - 1] = inR[n - 1];
    }
    Sample* in[2] = {call.inPlace ? outL.data() : inL.data(), call.inPlace ? outR.data() : inR.data()};
    Sample* out[2] = {outL.data(), outR.data()};
    EXPECT_EQ(instance.process(in, out, call.frames), kResultOk);
    EXPECT_TRUE(sameBits(outL, wantL)) << call.frames << " frames";
    EXPECT_TRUE(sameBits(outR, wantR)) << call.frames << " frames";
}

void runCalls(Instance& instance, korvane::StereoState& model, double rate, const korvane::ControlSet& controls,
              uint32_t seed, float level) {
    for (const Call& call : kCalls) {
        if (call.doublePath)
            compareCall<double>(instance, model, rate, controls, call, seed, level);
        else
            compareCall<float>(instance, model, rate, controls, call, seed, level);
        seed += 2;
    }
}

TEST(Vst3Processing, MatchesTheCoreBitForBit) {
    struct Case {
        korvane::ControlSet controls;
        double rate;  // 0: never set up, 44100 applies
        float level;
    };
    const Case cases[] = {
        {korvane::kDefaultControls, 0.0, 0.5},          // bypassed: guard and dither only
        {{0.3f, 0.382f, 0.618f, 1.0f}, 44100.0, 0.8f},  // wet mode
        {{0.5f, 0.1f, 0.9f, 0.2f}, 48000.0, 0.6f},      // inverse mode
        {{0.0f, 1.0f, 0.0f, 0.5f}, 96000.0, 2.0f},      // fastest attack, slowest release, loud
        {{0.2f, 0.0f, 1.0f, 0.75f}, 22050.0, 0.1f},
        {{0.4f, 0.5f, 0.5f, 1.0f}, 44100.1, 0.7f},  // a rate a float cannot hold: rounded as VST 2.4 holds it
    };
    unsigned seed = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "A=" << c.controls.A << " rate " << c.rate);
        Seeded s = createSeeded(seed);
        ASSERT_TRUE(s.instance);
        for (int i = 0; i < 4; ++i)
            s.instance->controller->setParamNormalized(static_cast<ParamID>(i),
                                                       static_cast<double>(korvane::controlValue(c.controls, i)));
        if (c.rate > 0.0) s.instance->start(kSample32, c.rate);
        const double rate = static_cast<double>(static_cast<float>(c.rate > 0.0 ? c.rate : 44100.0));
        runCalls(*s.instance, s.model, rate, c.controls, 100 * seed, c.level);
        ++seed;
    }
}

// Points of the parameter queues of one call: parameter, offset, value.
struct Point {
    ParamID id;
    int32_t offset;
    float value;
};

// The VST 2.4 plug-in driven as a host without sample-accurate changes
// would drive it: the block cut at every offset, each point's value set
// before the run it starts (a point beyond the block after the block).
template <class Sample>
void processSplit(vsthost::Plugin& vst2, Sample** in, Sample** out, int32_t frames, std::vector<Point> points) {
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.offset < b.offset; });
    int32_t start = 0;
    size_t next = 0;
    for (;;) {
        while (next < points.size() && (points[next].offset <= start || start >= frames)) {
            vst2.setParameter(static_cast<VstInt32>(points[next].id), points[next].value);
            ++next;
        }
        if (start >= frames) break;
        const int32_t end = next < points.size() ? std::min(points[next].offset, frames) : frames;
        Sample* inRun[2] = {in[0] + start, in[1] + start};
        Sample* outRun[2] = {out[0] + start, out[1] + start};
        vst2.process(inRun, outRun, end - start);
        start = end;
    }
}

// claimed >= 0: every queue claims that many points, as a faulty host's
// may; the plug-in reads no more of them than the block can use (the points
// past the stored ones repeat the last, so the bits stay those of the stored
// points).
template <class Sample>
void compareWithSplitVst24(Instance& vst3, vsthost::Plugin& vst2, int32_t frames, const std::vector<Point>& points,
                           uint32_t seed, int32_t claimed) {
    const size_t n = static_cast<size_t>(frames > 0 ? frames : 0);
    const std::vector<float> l = noiseWithGuardedSamples(n, seed, 0.7f), r = noiseWithGuardedSamples(n, seed + 1, 0.7f);
    std::vector<Sample> inL(l.begin(), l.end()), inR(r.begin(), r.end()), outL(n), outR(n), wantL(n), wantR(n);
    Sample* in[2] = {inL.data(), inR.data()};
    Sample* want[2] = {wantL.data(), wantR.data()};
    processSplit(vst2, in, want, frames, points);

    vst3host::ParameterChanges changes;
    for (const Point& p : points) changes.add(p.id, p.offset, static_cast<double>(p.value));
    for (const auto& queue : changes.queues())
        if (claimed >= 0) queue->claim(claimed);
    Sample* out[2] = {outL.data(), outR.data()};
    EXPECT_EQ(vst3.process(in, out, frames, &changes), kResultOk);
    // Each point the block can use read once, and the one that ends a run
    // once more.
    for (const auto& queue : changes.queues()) {
        if (claimed >= 0) {
            EXPECT_LE(queue->pointsRead(), 2 * (static_cast<int64_t>(n) + 1))
                << "parameter " << queue->getParameterId();
        }
    }
    EXPECT_TRUE(sameBits(outL, wantL));
    EXPECT_TRUE(sameBits(outR, wantR));
    // The value each queue ends with stays, as the VST 2.4 parameter does.
    for (ParamID i = 0; i < 4; ++i)
        EXPECT_EQ(vst3.controller->getParamNormalized(i),
                  static_cast<double>(vst2.getParameter(static_cast<VstInt32>(i))))
            << "parameter " << i;
    for (const auto& queue : changes.queues()) EXPECT_EQ(queue->references(), 1u);
    EXPECT_EQ(changes.references(), 1u);
}

struct SplitCase {
    const char* what;
    int32_t frames;
    std::vector<Point> points;
};

// Every case on one instance of each plug-in, seeded alike, on both sample
// sizes.
void compareCasesWithSplitVst24(const std::vector<SplitCase>& cases, int32_t claimed) {
    unsigned seed = 700;
    for (bool doublePath : {false, true}) {
        vst3host::Module::instance();
        std::srand(seed);
        auto vst3 = Instance::create();
        std::srand(seed);
        auto vst2 = vsthost::Plugin::open();
        ASSERT_TRUE(vst3 && vst2);
        for (int i = 0; i < 4; ++i) {
            const float v = i == 0 ? 0.5f : 0.5f + 0.1f * static_cast<float>(i);
            vst3->controller->setParamNormalized(static_cast<ParamID>(i), static_cast<double>(v));
            vst2->setParameter(i, v);
        }
        vst3->start(doublePath ? kSample64 : kSample32, 48000.0);
        vst2->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        vst2->dispatch(effMainsChanged, 0, 1);
        uint32_t signalSeed = 1;
        for (const SplitCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (doublePath ? ", 64-bit" : ", 32-bit"));
            if (doublePath)
                compareWithSplitVst24<double>(*vst3, *vst2, c.frames, c.points, signalSeed, claimed);
            else
                compareWithSplitVst24<float>(*vst3, *vst2, c.frames, c.points, signalSeed, claimed);
            signalSeed += 2;
        }
        ++seed;
    }
}

TEST(Vst3Processing, ChangesInsideABlockAsTheVst24PluginWithTheBlockSplit) {
    compareCasesWithSplitVst24(
        {
            {"none", 512, {}},
            {"at the start, as hosts send automation", 512, {{0, 0, 0.3f}, {1, 0, 0.2f}}},
            {"inside", 512, {{0, 100, 0.3f}, {0, 300, 0.6f}, {3, 200, 0.2f}}},
            {"bypass ends mid-block", 700, {{0, 0, 1.0f}, {0, 333, 0.1f}}},
            {"same offset, last one wins", 256, {{2, 50, 0.9f}, {2, 50, 0.1f}, {1, 50, 0.7f}}},
            {"last frame", 129, {{0, 128, 0.25f}}},
            {"beyond the block: for the next", 64, {{0, 10, 0.4f}, {0, 64, 0.8f}, {1, 1000, 0.05f}}},
            {"negative offset: at the start", 200, {{0, -5, 0.35f}}},
            {"no samples: values only", 0, {{0, 0, 0.45f}, {3, 0, 0.3f}}},
            {"one frame", 1, {{0, 0, 0.2f}, {0, 1, 0.9f}}},
            {"not ours: ignored", 128, {{4, 10, 0.0f}, {0xFFFFFFFFu, 20, 0.0f}}},
        },
        -1);
}

// A queue that claims 2^31 - 1 points costs a call no more than its block.
TEST(Vst3Processing, QueuesClaimingMorePointsThanTheBlockCanUse) {
    compareCasesWithSplitVst24(
        {
            {"all at the start", 512, {{0, 0, 0.3f}, {1, 0, 0.2f}}},
            {"the last inside", 512, {{0, 0, 0.2f}, {0, 100, 0.6f}, {3, 300, 0.4f}}},
            {"the last past the block", 64, {{0, 10, 0.4f}, {2, 64, 0.8f}}},
            {"the last at a negative offset", 200, {{1, -5, 0.35f}}},
            {"no samples", 0, {{0, 0, 0.45f}}},
            {"one frame", 1, {{2, 0, 0.7f}}},
        },
        INT32_MAX);
}

// setActive, setProcessing and setupProcessing in any order, on an instance
// never activated too, change nothing but the rate: the processor goes on
// from its state as the VST 2.4 plug-in goes on through suspend and resume.
TEST(Vst3Processing, ActivationCallsResetNothing) {
    Seeded s = createSeeded(99);
    ASSERT_TRUE(s.instance);
    IComponent& c = *s.instance->component;
    IAudioProcessor& p = *s.instance->processor;
    // As a scanner leaves an instance it never activated.
    EXPECT_EQ(p.setProcessing(false), kResultOk);
    EXPECT_EQ(c.setActive(false), kResultOk);
    const korvane::ControlSet controls{0.3f, 0.2f, 0.7f, 1.0f};
    for (int i = 0; i < 4; ++i)
        s.instance->controller->setParamNormalized(static_cast<ParamID>(i),
                                                   static_cast<double>(korvane::controlValue(controls, i)));
    s.instance->start(kSample32, 48000.0);
    runCalls(*s.instance, s.model, 48000.0, controls, 5, 0.6f);

    // An export's off-on cycle, and the same in other orders.
    p.setProcessing(false);
    c.setActive(false);
    c.setActive(true);
    p.setProcessing(true);
    runCalls(*s.instance, s.model, 48000.0, controls, 50, 0.6f);
    c.setActive(true);
    p.setProcessing(false);
    p.setProcessing(false);
    c.setActive(false);
    ProcessSetup setup{kOffline, kSample64, 256, 96000.0};
    EXPECT_EQ(p.setupProcessing(setup), kResultOk);
    c.setActive(true);
    runCalls(*s.instance, s.model, 96000.0, controls, 500, 0.6f);
    // A setup with an unknown sample size is refused and keeps the rate.
    ProcessSetup bad{kRealtime, 7, 256, 22050.0};
    EXPECT_EQ(p.setupProcessing(bad), kInvalidArgument);
    runCalls(*s.instance, s.model, 96000.0, controls, 800, 0.6f);
}

// Without both channels of both buses there is nothing to process: the call
// is refused and the buffers keep what they held; parameter changes still
// take effect. An unknown sample size is refused.
TEST(Vst3Processing, CallsWithoutBuffersAreRefused) {
    auto instance = Instance::create();
    ASSERT_TRUE(instance);
    instance->start(kSample32, 48000.0);
    std::vector<float> a(64, 0.5f), b(64, 0.25f), outA(64, 9.0f), outB(64, 9.0f);
    float* channels[2] = {a.data(), b.data()};
    float* outputs[2] = {outA.data(), outB.data()};
    float* missing[2] = {a.data(), nullptr};
    struct Case {
        const char* what;
        int32_t numInputs, inChannels;
        float** in;
        int32_t numOutputs, outChannels;
        float** out;
        int32_t size;
    };
    const Case cases[] = {
        {"no input bus", 0, 2, channels, 1, 2, outputs, kSample32},
        {"no output bus", 1, 2, channels, 0, 2, outputs, kSample32},
        {"one input channel", 1, 1, channels, 1, 2, outputs, kSample32},
        {"one output channel", 1, 2, channels, 1, 1, outputs, kSample32},
        {"a null channel", 1, 2, missing, 1, 2, outputs, kSample32},
        {"null channel lists", 1, 2, nullptr, 1, 2, nullptr, kSample32},
        {"unknown sample size", 1, 2, channels, 1, 2, outputs, 2},
    };
    float value = 0.1f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        AudioBusBuffers in{}, out{};
        in.numChannels = k.inChannels;
        in.channelBuffers32 = k.in;
        out.numChannels = k.outChannels;
        out.channelBuffers32 = k.out;
        vst3host::ParameterChanges changes;
        changes.add(0, 0, static_cast<double>(value));
        ProcessData data{};
        data.symbolicSampleSize = k.size;
        data.numSamples = 64;
        data.numInputs = k.numInputs;
        data.numOutputs = k.numOutputs;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = &changes;
        EXPECT_EQ(instance->processor->process(data), kInvalidArgument);
        EXPECT_TRUE(std::all_of(outA.begin(), outA.end(), [](float x) { return x == 9.0f; }));
        EXPECT_TRUE(std::all_of(outB.begin(), outB.end(), [](float x) { return x == 9.0f; }));
        if (k.size != 2) {
            EXPECT_EQ(instance->controller->getParamNormalized(0), static_cast<double>(value));
        }
        value += 0.1f;
    }
}

}  // namespace
