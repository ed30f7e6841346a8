// process() gives the core's bits: "Korvane" the stereo processor's (both
// sample sizes, the rate kept as a float, as the VST 2.4 plug-in keeps it,
// and that plug-in's output on the first activation), "Korvane Mono" the
// mono processor's; in place or not, any block size from 1, rates from 1 Hz
// to 768 kHz; parameter changes at their sample times, as the core gives
// with the block cut there; events of other spaces ignored; reset() and
// re-activation back to the seeds drawn at creation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "clap_test_host.h"
#include "controls.h"
#include "mono_processor.h"
#include "stereo_processor.h"
#include "test_signals.h"
#include "vst_test_host.h"

namespace {

using claphost::EventList;
using claphost::Instance;
using korvane::ControlSet;

template <class Sample>
bool sameBits(const std::vector<Sample>& a, const std::vector<Sample>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Sample)) == 0);
}

// One parameter change: at frame `time` of the whole signal.
struct Change {
    uint32_t time;
    clap_id id;
    double value;
};

// A plug-in instance created right after srand(seed), and a model of it:
// the core state it drew, the rate as the plug-in keeps it, the controls.
struct Pair {
    bool stereo;
    std::unique_ptr<Instance> instance;
    korvane::StereoState stereoModel{};
    korvane::MonoState monoModel{};
    double modelRate = 0.0;
    ControlSet values = korvane::kDefaultControls;

    Pair(bool isStereo, unsigned seed) : stereo(isStereo) {
        claphost::Module::instance();  // loaded before the C library is seeded
        std::srand(seed);
        instance = Instance::create(stereo ? claphost::kStereoId : claphost::kMonoId);
        std::srand(seed);
        if (stereo)
            stereoModel = korvane::freshStereoState();
        else
            monoModel = korvane::freshMonoState();
    }
    uint32_t channels() const { return stereo ? 2 : 1; }

    bool activate(double rate) {
        modelRate = stereo ? static_cast<double>(static_cast<float>(rate)) : rate;
        return instance->activate(rate);
    }

    // The model's processing of frames [from, to) of the channels.
    template <class Sample>
    void model(std::vector<std::vector<Sample>>& io, size_t from, size_t to) {
        if (to <= from) return;
        const auto n = static_cast<int32_t>(to - from);
        if constexpr (sizeof(Sample) == sizeof(double)) {
            const double* in[2] = {io[0].data() + from, io[1].data() + from};
            double* out[2] = {io[0].data() + from, io[1].data() + from};
            korvane::processStereoBlock(stereoModel, modelRate, values, in, out, n);
        } else if (stereo) {
            const float* in[2] = {io[0].data() + from, io[1].data() + from};
            float* out[2] = {io[0].data() + from, io[1].data() + from};
            korvane::processStereoBlock(stereoModel, modelRate, values, in, out, n);
        } else {
            korvane::processMonoBlock(monoModel, modelRate, values, io[0].data() + from, io[0].data() + from,
                                      static_cast<uint32_t>(n), 1);
        }
    }
};

template <class Sample>
std::vector<std::vector<Sample>> signal(uint32_t channels, size_t frames, uint32_t seed, float level) {
    std::vector<std::vector<Sample>> s;
    for (uint32_t c = 0; c < channels; ++c) {
        const std::vector<float> noise = korvane::testing::noiseWithGuardedSamples(frames, seed + c, level);
        s.emplace_back(noise.begin(), noise.end());
    }
    return s;
}

// Runs the signal through the instance in blocks of the given sizes (cycled),
// with the changes sent in the blocks they fall in (sorted by time), in
// place or not; and through the model, cut at every block edge and change.
// Returns whether every output bit agrees.
template <class Sample>
::testing::AssertionResult runBoth(Pair& pair, const std::vector<std::vector<Sample>>& input,
                                   const std::vector<uint32_t>& blocks, const std::vector<Change>& changes,
                                   bool inPlace, std::vector<std::vector<Sample>>* output = nullptr) {
    const size_t frames = input[0].size();
    std::vector<std::vector<Sample>> want = input, got(input.size(), std::vector<Sample>(frames, Sample(7)));
    std::vector<std::vector<Sample>> source = input;
    size_t change = 0, modelAt = 0;
    for (size_t start = 0, b = 0; start < frames; ++b) {
        const size_t n = std::min<size_t>(blocks[b % blocks.size()], frames - start);
        EventList events;
        for (; change < changes.size() && changes[change].time < start + n; ++change) {
            const Change& c = changes[change];
            events.value(static_cast<uint32_t>(c.time - start), c.id, c.value);
            pair.model(want, modelAt, c.time);
            modelAt = c.time;
            korvane::setControlValue(pair.values, static_cast<int>(c.id), static_cast<float>(c.value));
        }
        pair.model(want, modelAt, start + n);
        modelAt = start + n;
        Sample* in[2];
        Sample* out[2];
        for (size_t c = 0; c < input.size(); ++c) {
            if (inPlace) std::memcpy(got[c].data() + start, source[c].data() + start, n * sizeof(Sample));
            in[c] = (inPlace ? got[c].data() : source[c].data()) + start;
            out[c] = got[c].data() + start;
        }
        const clap_process_status status =
            pair.instance->process(in, out, pair.channels(), static_cast<uint32_t>(n), &events);
        if (status != CLAP_PROCESS_CONTINUE) return ::testing::AssertionFailure() << "status " << status;
        start += n;
    }
    if (source != input) return ::testing::AssertionFailure() << "the input was written to";
    for (size_t c = 0; c < input.size(); ++c)
        for (size_t i = 0; i < frames; ++i)
            if (std::memcmp(&got[c][i], &want[c][i], sizeof(Sample)) != 0)
                return ::testing::AssertionFailure()
                       << "channel " << c << " frame " << i << ": " << got[c][i] << " for " << want[c][i];
    if (output) *output = got;
    return ::testing::AssertionSuccess();
}

const ControlSet kCompressing = {0.2f, 0.3f, 0.55f, 0.8f};

struct Setting {
    double rate;
    std::vector<uint32_t> blocks;
    bool inPlace;
    ControlSet controls;
};

template <class Sample>
void checkSettings(bool stereo) {
    const Setting settings[] = {
        {44100.0, {512}, false, korvane::kDefaultControls},
        {48000.0, {1}, true, kCompressing},
        {96000.0, {17}, false, {0.05f, 0.9f, 0.1f, 0.3f}},
        {1.0, {333}, false, kCompressing},
        {768000.0, {16384}, true, {0.4f, 0.0f, 1.0f, 0.0f}},
        {22050.0, {1, 2, 3, 511, 7}, false, {0.1f, 0.5f, 0.5f, 0.5f}},
        {44100.5, {4096, 1, 16384}, true, kCompressing},
        {192000.0, {100, 257}, false, {0.0f, 1.0f, 0.0f, 1.0f}},
    };
    unsigned seed = 11;
    for (const Setting& s : settings) {
        SCOPED_TRACE(::testing::Message() << (stereo ? "stereo " : "mono ") << s.rate << " Hz, first block "
                                          << s.blocks[0] << (s.inPlace ? ", in place" : ""));
        Pair pair(stereo, ++seed);
        ASSERT_TRUE(pair.instance && pair.activate(s.rate));
        std::vector<Change> changes;
        for (clap_id i = 0; i < 4; ++i)
            changes.push_back({0, i, static_cast<double>(korvane::controlValue(s.controls, static_cast<int>(i)))});
        const auto input = signal<Sample>(pair.channels(), 40000, seed * 3, 0.8f);
        EXPECT_TRUE(runBoth(pair, input, s.blocks, changes, s.inPlace));
    }
}

TEST(ClapProcessing, StereoFloatsAreTheCoresBits) { checkSettings<float>(true); }
TEST(ClapProcessing, StereoDoublesAreTheCoresBits) { checkSettings<double>(true); }
TEST(ClapProcessing, MonoIsTheCoresBits) { checkSettings<float>(false); }

// Changes inside blocks, at their sample times: several in one block, two
// at one time (the later stands), at a block's first and last frame, and
// events of other spaces or for unknown IDs between them, which change
// nothing.
TEST(ClapProcessing, ChangesTakeEffectAtTheirSampleTimes) {
    const std::vector<Change> changes = {{0, 0, 0.3},    {5, 1, 0.1},     {5, 1, 0.7},    {6, 0, 0.15},
                                         {511, 2, 0.2},  {512, 3, 0.4},   {700, 0, 0.05}, {701, 0, 0.5},
                                         {1023, 3, 0.9}, {1500, 2, 0.95}, {2047, 0, 0.01}};
    for (bool stereo : {true, false}) {
        Pair pair(stereo, 5);
        ASSERT_TRUE(pair.instance && pair.activate(44100.0));
        const auto input = signal<float>(pair.channels(), 2048, 77, 0.9f);
        EXPECT_TRUE(runBoth(pair, input, {512}, changes, false)) << stereo;

        // The same through a list that also holds foreign and unknown
        // events: another instance from the same seeds gives the same bits.
        Pair noisy(stereo, 5);
        ASSERT_TRUE(noisy.instance && noisy.activate(44100.0));
        std::vector<std::vector<float>> plain;
        Pair again(stereo, 5);
        ASSERT_TRUE(again.activate(44100.0));
        ASSERT_TRUE(runBoth(again, input, {512}, changes, false, &plain));
        std::vector<std::vector<float>> got = input;
        for (size_t start = 0; start < 2048; start += 512) {
            EventList events;
            for (const Change& c : changes) {
                if (c.time < start || c.time >= start + 512) continue;
                const auto t = static_cast<uint32_t>(c.time - start);
                events.value(t, c.id, 0.999, 1);  // another space: ignored
                events.value(t, 17, 0.0);         // unknown ID: ignored
                events.value(t, c.id, c.value);
                events.value(t, c.id, 0.0, 0xFFFF);
            }
            float* io[2] = {got[0].data() + start, stereo ? got[1].data() + start : nullptr};
            ASSERT_EQ(noisy.instance->process(io, io, noisy.channels(), 512, &events), CLAP_PROCESS_CONTINUE);
        }
        EXPECT_EQ(got, plain) << stereo;
    }
}

// Random block sizes give the fixed blocks' output, for both plug-ins and
// both sample sizes, with changes falling anywhere.
TEST(ClapProcessing, RandomBlockSizesGiveTheFixedBlocksOutput) {
    std::vector<uint32_t> random;
    uint32_t s = 12345;
    for (int i = 0; i < 200; ++i) {
        s = s * 1103515245u + 12345u;
        random.push_back(1 + (s >> 16) % 300);
    }
    random[3] = 1;
    random[7] = 17;
    std::vector<Change> changes;
    for (uint32_t t = 3; t < 30000; t += 997) changes.push_back({t, t % 4, (t % 101) / 100.0});
    for (bool stereo : {true, false}) {
        Pair fixed(stereo, 9), varied(stereo, 9);
        ASSERT_TRUE(fixed.activate(48000.0) && varied.activate(48000.0));
        const auto input = signal<float>(fixed.channels(), 30000, 5, 0.7f);
        std::vector<std::vector<float>> a, b;
        ASSERT_TRUE(runBoth(fixed, input, {1024}, changes, false, &a));
        ASSERT_TRUE(runBoth(varied, input, random, changes, true, &b));
        EXPECT_EQ(a, b) << stereo;
    }
    Pair fixed(true, 9), varied(true, 9);
    ASSERT_TRUE(fixed.activate(48000.0) && varied.activate(48000.0));
    const auto input = signal<double>(2, 30000, 5, 0.7f);
    std::vector<std::vector<double>> a, b;
    ASSERT_TRUE(runBoth(fixed, input, {16384}, changes, false, &a));
    ASSERT_TRUE(runBoth(varied, input, random, changes, false, &b));
    EXPECT_EQ(a, b);
}

// The first activation gives the VST 2.4 plug-in's bits, both sample sizes,
// from the same seeds; reset() and every re-activation start again from the
// seeds drawn at creation, at the rate of the activation.
TEST(ClapProcessing, FirstActivationIsTheVst24PluginAndResetsReturnToCreation) {
    vsthost::PluginLibrary::instance();  // loaded before the C library is seeded
    std::srand(3);
    auto vst2 = vsthost::Plugin::open();
    Pair pair(true, 3);
    ASSERT_TRUE(vst2 && pair.activate(44100.0));
    vst2->dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    for (int i = 0; i < 4; ++i) vst2->setParameter(i, korvane::controlValue(kCompressing, i));
    std::vector<Change> changes;
    for (clap_id i = 0; i < 4; ++i)
        changes.push_back({0, i, static_cast<double>(korvane::controlValue(kCompressing, static_cast<int>(i)))});
    const auto input = signal<float>(2, 4096, 21, 0.9f);
    std::vector<std::vector<float>> clapOut;
    ASSERT_TRUE(runBoth(pair, input, {512}, changes, false, &clapOut));
    std::vector<std::vector<float>> vstIn = input, vstOut(2, std::vector<float>(4096));
    for (size_t start = 0; start < 4096; start += 512) {
        float* in[2] = {vstIn[0].data() + start, vstIn[1].data() + start};
        float* out[2] = {vstOut[0].data() + start, vstOut[1].data() + start};
        vst2->process(in, out, 512);
    }
    EXPECT_EQ(clapOut, vstOut);

    // Back to the creation's state: a fresh model from the same seeds.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        Pair fresh(true, 3);
        fresh.values = kCompressing;
        if (way == 0) {
            pair.instance->reset();
            fresh.activate(44100.0);
        } else {
            const double rate = way == 1 ? 44100.0 : 96000.0;
            ASSERT_TRUE(pair.activate(rate));
            fresh.activate(rate);
        }
        pair.stereoModel = fresh.stereoModel;
        pair.modelRate = fresh.modelRate;
        pair.values = kCompressing;
        const auto more = signal<double>(2, 3000, 40 + way, 0.9f);
        EXPECT_TRUE(runBoth(pair, more, {700}, {}, way == 2));
    }

    Pair mono(false, 4), monoFresh(false, 4);
    ASSERT_TRUE(mono.activate(48000.0) && monoFresh.activate(48000.0));
    const auto input1 = signal<float>(1, 5000, 8, 0.9f);
    std::vector<std::vector<float>> first, again;
    ASSERT_TRUE(runBoth(mono, input1, {512}, {{0, 0, 0.1}}, false, &first));
    mono.instance->reset();
    mono.monoModel = monoFresh.monoModel;
    ASSERT_TRUE(runBoth(mono, input1, {512}, {}, false, &again));
    EXPECT_EQ(first, again);
}

// Calls without usable buffers: changes still apply, and a call with frames
// to process fails; mono has no 64-bit port. A list that claims far more
// events than it holds is read only as far as the block can use.
TEST(ClapProcessing, MissingBuffersAndLyingEventLists) {
    for (bool stereo : {true, false}) {
        Pair pair(stereo, 1);
        ASSERT_TRUE(pair.activate(44100.0));
        std::vector<float> l(64, 0.5f), r(64, 0.5f);
        float* both[2] = {l.data(), r.data()};
        float* holes[2] = {l.data(), nullptr};
        EventList events;
        events.value(0, 0, 0.25);
        Instance& in = *pair.instance;
        EXPECT_EQ(in.process<float>(nullptr, nullptr, pair.channels(), 0, &events), CLAP_PROCESS_CONTINUE);
        EXPECT_EQ(in.value(0), 0.25);
        events.clear();
        events.value(10, 0, 0.5);
        EXPECT_EQ(in.process<float>(nullptr, nullptr, pair.channels(), 64, &events), CLAP_PROCESS_ERROR);
        EXPECT_EQ(in.value(0), 0.5);
        EXPECT_EQ(in.process(both, both, pair.channels() - 1, 64), CLAP_PROCESS_ERROR);
        if (stereo) {
            EXPECT_EQ(in.process(holes, both, 2, 64), CLAP_PROCESS_ERROR);
        }
        std::vector<double> dl(64), dr(64);
        double* doubles[2] = {dl.data(), dr.data()};
        EXPECT_EQ(in.process(doubles, doubles, pair.channels(), 64),
                  stereo ? CLAP_PROCESS_CONTINUE : CLAP_PROCESS_ERROR);

        for (uint32_t frames : {0u, 1u, 64u}) {
            EventList lying;
            lying.value(0, 1, 0.75);
            lying.claim(0x80000000u);
            EXPECT_EQ(in.process(both, both, pair.channels(), frames, &lying), CLAP_PROCESS_CONTINUE);
            EXPECT_EQ(in.value(1), static_cast<double>(0.75f));
            EXPECT_LE(lying.gets(), 8u * (frames > 512 ? frames : 512)) << frames;
            lying.clear();
            lying.value(0, 1, 0.5);
            lying.claim(0xFFFFFFFFu);
            in.flush(lying);
            EXPECT_LE(lying.gets(), 8u * 512);
        }
        EXPECT_EQ(in.host().wrongThreadCalls, 0);
    }
}

}  // namespace
