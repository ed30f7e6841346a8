// Initialisation and audio through every way in the build has: one kernel
// per channel, each matching the core's mono processor with its own seed,
// whatever the buffer layout, sample rate and slice length; reset, bypass,
// scheduled changes and silence.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

#include "au_host.h"
#include "korvane_mono.h"
#include "reference_channel.h"

namespace au_test {
namespace {

using Kernel = KorvaneMono::KorvaneMonoKernel;

// Each test starts with its own host, opened but not yet initialised, and follows one pattern: set
// parameters, set formats, seed rand(), initialise, then render and compare with reference
// channels made from the same seed. The reference channels carry state from block to block just as
// the kernels do, so both sides must be given the same blocks in the same order.
class KorvaneMonoRenderTest : public ::testing::TestWithParam<WayIn> {
protected:
    // A fatal failure here makes googletest skip the test body, so the tests can take an open unit
    // for granted.
    void SetUp() override { ASSERT_EQ(host.open(), noErr); }

    // Writes parameter ids 0 to 3 from the control set. An ASSERT in a helper leaves only the
    // helper, so after a failed write the calling test carries on and fails again further down.
    void setControls(const korvane::ControlSet& c) {
        for (AudioUnitParameterID id = 0; id < 4; ++id)
            ASSERT_EQ(host.setParameter(id, korvane::controlValue(c, static_cast<int>(id))), noErr);
    }
    // The order matters: the kernels draw their seeds from rand() while the unit initialises, so
    // anything that called rand() between srand and initialize would shift every channel's seed.
    // Formats come first because they cannot be changed once the unit is initialised.
    void initialise(UInt32 channels, bool interleaved, unsigned seed) {
        ASSERT_EQ(host.setFormats(channels, channels, interleaved), noErr);
        std::srand(seed);
        ASSERT_EQ(host.initialize(), noErr);
    }
    KorvaneMono& unit() { return *host.unit<KorvaneMono>(); }
    // The cast is unchecked and a null kernel stays null, so callers that dereference the result
    // must keep i below the number of kernels.
    const Kernel* kernel(UInt32 i) { return static_cast<const Kernel*>(kernelOf(unit(), i)); }
    // Counts up to the first null, which relies on kernels being numbered from 0 without gaps:
    // with kernels at 0 and 1 and null at 2 the result is 2.
    UInt32 kernelCount() {
        UInt32 n = 0;
        while (kernelOf(unit(), n) != nullptr) ++n;
        return n;
    }
    // Every kernel is cleared and holds the seed its reference channel holds.
    void expectFreshKernels(const std::vector<ReferenceChannel>& reference) {
        // Has to be fatal: with fewer kernels than reference channels the loop below would
        // dereference null.
        ASSERT_EQ(kernelCount(), reference.size());
        // Call this before rendering, since a rendered block moves the gain and noise state on.
        // The gain state is compared byte by byte with a default-constructed one.
        for (UInt32 i = 0; i < reference.size(); ++i) {
            EXPECT_TRUE(sameState(kernel(i)->channelGainState(), korvane::GainState{})) << "kernel " << i;
            EXPECT_EQ(kernel(i)->channelNoise(), reference[i].noise) << "kernel " << i;
        }
    }
    // Processing the reference is part of the comparison and advances its state, so call this
    // exactly once per render and in render order. The reference runs at its default rate of
    // 44100, which makes this unsuitable for units set to another rate.
    void expectMatches(const RenderResult& rendered, std::vector<ReferenceChannel>& reference, const Channels& input,
                       const korvane::ControlSet& controls) {
        // After a failed render the helper returns before the reference is processed, so the two
        // sides are out of step from then on.
        ASSERT_EQ(rendered.status, noErr);
        // Samples are compared as bit patterns, so a difference in the last bit fails, 0.0 and
        // -0.0 count as different, and identical NaNs count as equal.
        for (std::size_t c = 0; c < input.size(); ++c)
            EXPECT_EQ(bitsOf(rendered.output[c]), bitsOf(reference[c].process(input[c], controls))) << "channel " << c;
    }

    // The parameter is already set when googletest constructs the fixture, so a member initialiser
    // may read it.
    Host host{GetParam()};
};

// Every TEST_P below runs once for each entry of waysIn(), with wayInName supplying the suffix of
// the test's name.
INSTANTIATE_TEST_SUITE_P(WaysIn, KorvaneMonoRenderTest, ::testing::ValuesIn(waysIn()), wayInName);

TEST_P(KorvaneMonoRenderTest, InitialisationNeedsMatchingChannelCountsAndMakesOneKernelPerChannel) {
    // The status column is what initialize returns, and counts only for rows whose formats can be
    // set at all. Unequal counts such as 1 in and 2 out pass setFormats and are refused only on
    // initialising.
    const struct {
        UInt32 inputs, outputs;
        bool interleaved;
        OSStatus status;
    } cases[] = {{2, 2, false, noErr},
                 {1, 2, false, kAudioUnitErr_FormatNotSupported},
                 {6, 6, true, noErr},
                 {1, 1, false, noErr},
                 {0, 0, false, kAudioUnitErr_FormatNotSupported},
                 {2, 1, true, kAudioUnitErr_FormatNotSupported},
                 {6, 6, false, noErr},
                 {2, 1, false, kAudioUnitErr_FormatNotSupported}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " in, " << c.outputs << " out, interleaved " << c.interleaved);
        // Each row gets a new unit, so neither a refused format nor an initialised state carries
        // over to the next one.
        Host fresh(GetParam());
        ASSERT_EQ(fresh.open(), noErr);
        // Both libraries refuse a format of no channels; the current one also
        // several interleaved (it hands each kernel a buffer of its own).
        const bool formatRefused =
            c.inputs == 0 || (!kComponentManagerEra && c.interleaved && std::max(c.inputs, c.outputs) > 1);
        // Row {6, 6, true} shows the split: the older library goes on to make six kernels, while
        // the current one stops here although the row's status says noErr. Row {0, 0, false} stops
        // here in both.
        if (formatRefused) {
            EXPECT_EQ(fresh.setFormats(c.inputs, c.outputs, c.interleaved), kAudioUnitErr_FormatNotSupported);
            continue;
        }
        ASSERT_EQ(fresh.setFormats(c.inputs, c.outputs, c.interleaved), noErr);
        std::srand(31);
        ASSERT_EQ(fresh.initialize(), c.status);
        KorvaneMono& u = *fresh.unit<KorvaneMono>();
        // A refused initialisation must leave nothing half made: no kernel, not marked
        // initialised, and rendering still answered as uninitialised.
        if (c.status != noErr) {
            EXPECT_EQ(kernelOf(u, 0), nullptr);
            EXPECT_FALSE(u.IsInitialized());
            EXPECT_EQ(fresh.render(Channels(c.inputs, std::vector<float>(8))).status, kAudioUnitErr_Uninitialized);
            continue;
        }
        // Built only after initialize, because seededChannels reseeds and draws from the same
        // global rand() sequence the kernels use.
        std::vector<ReferenceChannel> reference = seededChannels(31, c.outputs);
        for (UInt32 i = 0; i < c.outputs; ++i) {
            const auto* k = static_cast<const Kernel*>(kernelOf(u, i));
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(k->GetChannelNum(), i);
            EXPECT_TRUE(sameState(k->channelGainState(), korvane::GainState{}));
            EXPECT_EQ(k->channelNoise(), reference[i].noise);
            // Checked on its own because agreement with the reference would not reveal a seed that
            // is too low on both sides.
            EXPECT_GE(k->channelNoise(), korvane::kMinimumSeed);
        }
        // Together with the loop above this pins the count: a kernel for each output channel and
        // none after the last.
        EXPECT_EQ(kernelOf(u, c.outputs), nullptr);
    }
}

TEST_P(KorvaneMonoRenderTest, FailedInitialisationDrawsNoSeed) {
    ASSERT_EQ(host.setFormats(1, 2, false), noErr);
    // Seeded once for both attempts. Had the refused attempt drawn even one number, kernel 0 would
    // end up with the second draw of seed 41 instead of the first.
    std::srand(41);
    ASSERT_EQ(host.initialize(), kAudioUnitErr_FormatNotSupported);
    ASSERT_EQ(host.setFormats(2, 2, false), noErr);
    // Called directly rather than through initialise(), which would reseed and hide any draw made
    // by the failed attempt.
    ASSERT_EQ(host.initialize(), noErr);
    expectFreshKernels(seededChannels(41, 2));
}

TEST_P(KorvaneMonoRenderTest, EveryChannelRendersAsItsOwnMonoProcessorInEveryLayout) {
    // Rows with four option values leave the fifth member at its default; the last row sets it to
    // false.
    const struct {
        UInt32 channels;
        RenderOptions options;
    } cases[] = {
        {1, {false, true, false, false}},
        {2, {false, true, false, false}},
        {2, {true, true, false, false}},
        {2, {false, false, false, false}},
        {2, {true, false, false, false}},
        {2, {false, false, false, true}},
        {6, {true, true, false, false}},
        {6, {false, false, false, false}},
        // A host may pass no flag word (both libraries render on one of their own).
        {2, {false, true, false, false, false}},
    };
    for (const auto& c : cases) {
        // Builds whose kernels cannot work on interleaved buffers refuse such formats for several
        // channels, so the setFormats assertion below would fail for those rows.
        if (c.options.interleaved && c.channels > 1 && !kInterleavedKernels) continue;
        SCOPED_TRACE(testing::Message() << c.channels << " channels, interleaved " << c.options.interleaved
                                        << ", host output " << c.options.hostOutputBuffers << ", host input "
                                        << c.options.inputFromHostMemory << ", flags " << c.options.actionFlags);
        Host fresh(GetParam());
        ASSERT_EQ(fresh.open(), noErr);
        for (AudioUnitParameterID id = 0; id < 4; ++id)
            ASSERT_EQ(fresh.setParameter(id, korvane::controlValue(kActiveControls, static_cast<int>(id))), noErr);
        ASSERT_EQ(fresh.setFormats(c.channels, c.channels, c.options.interleaved), noErr);
        std::srand(51);
        ASSERT_EQ(fresh.initialize(), noErr);
        std::vector<ReferenceChannel> reference = seededChannels(51, c.channels);
        std::size_t start = 0;
        // The blocks start at samples 0, 300 and 301, so the sines run on without a jump and state
        // has to survive both a one-frame slice and a change of length. 1156 is the largest slice
        // the unit accepts by default.
        for (std::size_t frames : {300u, 1u, 1156u}) {
            const Channels input = channelSines(c.channels, frames, start);
            const RenderResult rendered = fresh.render(input, c.options);
            expectMatches(rendered, reference, input, kActiveControls);
            // In place: the unit answers with the buffers it read from.
            if (!c.options.hostOutputBuffers) {
                EXPECT_EQ(rendered.outputPointers, rendered.inputPointers);
            }
            start += frames;
        }
    }
}

TEST_P(KorvaneMonoRenderTest, WithoutInPlaceProcessingTheUnitAnswersWithBuffersOfItsOwn) {
    ASSERT_EQ(host.setGlobalFlag(kAudioUnitProperty_InPlaceProcessing, false), noErr);
    setControls(kActiveControls);
    initialise(2, false, 61);
    std::vector<ReferenceChannel> reference = seededChannels(61, 2);
    const Channels input = channelSines(2, 512);
    RenderOptions options;
    // With output buffers supplied by the host the pointers would differ from the input's in any
    // case, and the last check would say nothing about in-place processing.
    options.hostOutputBuffers = false;
    const RenderResult rendered = host.render(input, options);
    expectMatches(rendered, reference, input, kActiveControls);
    EXPECT_NE(rendered.outputPointers, rendered.inputPointers);
}

TEST_P(KorvaneMonoRenderTest, EverySampleRateReachesTheKernels) {
    for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
        SCOPED_TRACE(rate);
        Host fresh(GetParam());
        ASSERT_EQ(fresh.open(), noErr);
        for (AudioUnitParameterID id = 0; id < 4; ++id)
            ASSERT_EQ(fresh.setParameter(id, korvane::controlValue(kActiveControls, static_cast<int>(id))), noErr);
        ASSERT_EQ(fresh.setFormats(2, 2, false, rate), noErr);
        AudioStreamBasicDescription format{};
        ASSERT_EQ(fresh.getProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, format), noErr);
        // Reading the format back separates a rate the unit never took from one it took but did
        // not pass on to its kernels.
        EXPECT_EQ(format.mSampleRate, rate);
        std::srand(161);
        ASSERT_EQ(fresh.initialize(), noErr);
        std::vector<ReferenceChannel> reference = seededChannels(161, 2);
        // Long enough for several of the gain computer's windows at any rate.
        const Channels input = channelSines(2, 1156);
        const RenderResult rendered = fresh.render(input);
        ASSERT_EQ(rendered.status, noErr);
        // Compared here by hand because expectMatches would run the reference at 44100 whatever
        // the unit's rate.
        for (std::size_t c = 0; c < 2; ++c)
            EXPECT_EQ(bitsOf(rendered.output[c]), bitsOf(reference[c].process(input[c], kActiveControls, rate)))
                << "channel " << c;
    }
}

// A rate the kernels cannot run at is refused, in a stream format and (the
// current library has the property) as the sample rate alone: the unit
// keeps its rate and initialises at it.
TEST_P(KorvaneMonoRenderTest, SampleRatesTheKernelsCannotRunAtAreRefused) {
    // Each value needs its own kind of check: a test for rate <= 0 catches the first two, but NaN
    // compares false with everything and infinity is greater than zero.
    for (double rate :
         {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(rate);
        Host fresh(GetParam());
        ASSERT_EQ(fresh.open(), noErr);
        EXPECT_EQ(fresh.setFormats(2, 2, false, rate), kAudioUnitErr_FormatNotSupported);
        // Both scopes are read back, so a refusal that had already changed one side would show.
        for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
            if (!kComponentManagerEra) {
                EXPECT_EQ(fresh.setProperty(kAudioUnitProperty_SampleRate, scope, 0, rate),
                          kAudioUnitErr_FormatNotSupported);
            }
            AudioStreamBasicDescription format{};
            ASSERT_EQ(fresh.getProperty(kAudioUnitProperty_StreamFormat, scope, 0, format), noErr);
            EXPECT_EQ(format.mSampleRate, 44100.0);
        }
        ASSERT_EQ(fresh.setFormats(2, 2, false), noErr);
        EXPECT_EQ(fresh.initialize(), noErr);
    }
}

TEST_P(KorvaneMonoRenderTest, MaximumFramesPerSliceBoundsEveryRender) {
    UInt32 maxFrames = 0;
    ASSERT_EQ(host.getProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, maxFrames), noErr);
    EXPECT_EQ(maxFrames, 1156u);
    // Must come before initialising, as the refusal further down shows.
    ASSERT_EQ(host.setProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32{4096}),
              noErr);
    setControls(kActiveControls);
    initialise(2, false, 171);
    // The limit is fixed while the unit is initialised. The 4096 and 4095 frame renders below also
    // show that the refused 512 did not take effect.
    EXPECT_EQ(host.setProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32{512}),
              kAudioUnitErr_Initialized);
    std::vector<ReferenceChannel> reference = seededChannels(171, 2);
    std::size_t start = 0;
    for (std::size_t frames : {4096u, 1u, 4095u}) {
        const Channels input = channelSines(2, frames, start);
        RenderOptions options;
        // The single-frame slice goes without host output buffers, so both output paths are used
        // under the raised limit.
        options.hostOutputBuffers = frames != 1;
        expectMatches(host.render(input, options), reference, input, kActiveControls);
        start += frames;
    }
    // One frame over the limit of 4096 is enough to be refused.
    EXPECT_EQ(host.render(channelSines(2, 4097)).status, kAudioUnitErr_TooManyFramesToProcess);
}

TEST_P(KorvaneMonoRenderTest, LoudChannelDoesNotPullDownTheQuietOne) {
    setControls(kActiveControls);
    initialise(2, false, 71);
    std::vector<ReferenceChannel> reference = seededChannels(71, 2);
    for (int block = 0; block < 3; ++block) {
        Channels input(2, std::vector<float>(1000));
        for (std::size_t f = 0; f < 1000; ++f) {
            // The phase runs on across blocks: block 1 starts at 0.05 * 1000 = 50, right after
            // block 0 ends at 49.95.
            const double phase = 0.05 * static_cast<double>(block * 1000 + f);
            // Both channels have the same waveform and phase and differ only in level, so any
            // difference in gain comes from the level alone.
            input[0][f] = static_cast<float>(0.95 * std::sin(phase));
            input[1][f] = static_cast<float>(0.002 * std::sin(phase));
        }
        expectMatches(host.render(input), reference, input, kActiveControls);
    }
    EXPECT_TRUE(sameState(kernel(0)->channelGainState(), reference[0].gain));
    EXPECT_TRUE(sameState(kernel(1)->channelGainState(), reference[1].gain));
    // Holds independently of the reference: if the channels shared one gain the two values would
    // be equal and this would fail.
    EXPECT_GT(kernel(1)->channelGainState().gain, kernel(0)->channelGainState().gain);
}

TEST_P(KorvaneMonoRenderTest, ReinitialisingAndResettingStartEveryChannelAfresh) {
    setControls(kActiveControls);
    initialise(2, kInterleavedKernels, 81);
    RenderOptions interleaved;
    // The render has to use the same layout as the formats given to initialise() above.
    interleaved.interleaved = kInterleavedKernels;
    ASSERT_EQ(host.render(channelSines(2, 400), interleaved).status, noErr);
    ASSERT_EQ(host.uninitialize(), noErr);
    EXPECT_EQ(kernelOf(unit(), 0), nullptr);

    // Initialises again without setting formats, which shows that they outlive uninitialize. The
    // new seed tells fresh kernels from ones that kept their old noise state.
    std::srand(82);
    ASSERT_EQ(host.initialize(), noErr);
    std::vector<ReferenceChannel> reference = seededChannels(82, 2);
    expectFreshKernels(reference);
    const Channels input = channelSines(2, 400);
    expectMatches(host.render(input, interleaved), reference, input, kActiveControls);

    // Reset draws new seeds as well as clearing the gain state, so kernel 0 must hold the first
    // draw after srand(83). Rendering the same input again then starts from that fresh state.
    std::srand(83);
    ASSERT_EQ(host.reset(), noErr);
    std::vector<ReferenceChannel> afterReset = seededChannels(83, 2);
    expectFreshKernels(afterReset);
    expectMatches(host.render(input, interleaved), afterReset, input, kActiveControls);
}

TEST_P(KorvaneMonoRenderTest, BypassPassesInputThroughAndHoldsTheKernels) {
    setControls(kActiveControls);
    initialise(2, false, 91);
    // Moves the kernels away from their initial state; otherwise held kernels could not be told
    // from reset ones.
    ASSERT_EQ(host.render(channelSines(2, 300)).status, noErr);
    // These are copies, taken before bypass is switched on, so later changes in the kernels cannot
    // alter them.
    const korvane::GainState held[] = {kernel(0)->channelGainState(), kernel(1)->channelGainState()};
    const korvane::NoiseState heldNoise[] = {kernel(0)->channelNoise(), kernel(1)->channelNoise()};

    ASSERT_EQ(host.setGlobalFlag(kAudioUnitProperty_BypassEffect, true), noErr);
    UInt32 bypass = 0;
    ASSERT_EQ(host.getProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, bypass), noErr);
    EXPECT_EQ(bypass, 1u);
    Channels input = channelSines(2, 200, 300);
    input[0][0] = 0.0f;  // no guard and no dither while bypassed
    input[1][1] = 1e-30f;
    for (bool hostOutput : {true, false}) {
        RenderOptions options;
        options.hostOutputBuffers = hostOutput;
        const RenderResult rendered = host.render(input, options);
        ASSERT_EQ(rendered.status, noErr);
        for (std::size_t c = 0; c < 2; ++c) EXPECT_EQ(bitsOf(rendered.output[c]), bitsOf(input[c]));
        for (UInt32 i = 0; i < 2; ++i) {
            EXPECT_TRUE(sameState(kernel(i)->channelGainState(), held[i]));
            EXPECT_EQ(kernel(i)->channelNoise(), heldNoise[i]);
        }
    }

    // Leaving bypass resets: kernels 0 and 1 take the third and fourth draws.
    ASSERT_EQ(host.setGlobalFlag(kAudioUnitProperty_BypassEffect, false), noErr);
    // Nothing reseeds after initialise(), so finding exactly the third and fourth draws also shows
    // that switching bypass on and rendering under it drew nothing.
    std::vector<ReferenceChannel> drawn = seededChannels(91, 4);
    std::vector<ReferenceChannel> reference = {drawn[2], drawn[3]};
    expectFreshKernels(reference);
    expectMatches(host.render(input), reference, input, kActiveControls);
}

TEST_P(KorvaneMonoRenderTest, ScheduledChangesSplitTheRenderAtTheirFrames) {
    initialise(2, kInterleavedKernels, 101);  // defaults: Thresh 1.0 passes through
    // The render below is 256 frames long, so the events at 100 and 180 fall inside it and the one
    // at 300 lies past its end.
    std::vector<AudioUnitParameterEvent> events = {immediateEvent(0, 100, 0.4f), immediateEvent(3, 180, 0.2f),
                                                   immediateEvent(1, 300, 0.5f)};
    // Same frame: the later event wins. (The current library sorts events
    // by frame without keeping their order, so only the older one is asked.)
    if (kComponentManagerEra) {
        events.push_back(immediateEvent(0, 100, 0.3f));
    } else {
        events[0].eventValues.immediate.value = 0.3f;
    }
    ASSERT_EQ(host.scheduleParameters(events), noErr);
    const Channels input = channelSines(2, 256);
    RenderOptions options;
    options.interleaved = kInterleavedKernels;
    const RenderResult rendered = host.render(input, options);
    ASSERT_EQ(rendered.status, noErr);

    // Either way the kernels run once per slice, cut at frames 100 and 180.
    // The older library changes each value at its frame; the current one
    // sets an immediate change as soon as it is scheduled (and again at its
    // frame), so there every slice already runs with the scheduled values.
    std::vector<ReferenceChannel> reference = seededChannels(101, 2);
    // The values once every event has been applied: parameters 0, 1 and 3 changed, parameter 2
    // still at its default.
    const korvane::ControlSet scheduled = {0.3f, 0.5f, korvane::kDefaultControls.C, 0.2f};
    for (std::size_t c = 0; c < 2; ++c) {
        std::vector<float> expected;
        korvane::ControlSet slice = kComponentManagerEra ? korvane::kDefaultControls : scheduled;
        // The slices are 100, 80 and 76 frames long. In the older library they run with the
        // defaults, then with A at 0.3, then with D at 0.2 as well; B stays at its default
        // throughout because its event comes later. In the current one the two assignments below
        // change nothing.
        const std::pair<std::size_t, std::size_t> bounds[] = {{0, 100}, {100, 180}, {180, 256}};
        for (const auto& [from, to] : bounds) {
            if (from == 100) slice.A = 0.3f;
            if (from == 180) slice.D = 0.2f;
            const std::vector<float> part =
                reference[c].process(std::vector<float>(input[c].begin() + static_cast<std::ptrdiff_t>(from),
                                                        input[c].begin() + static_cast<std::ptrdiff_t>(to)),
                                     slice);
            expected.insert(expected.end(), part.begin(), part.end());
        }
        EXPECT_EQ(bitsOf(rendered.output[c]), bitsOf(expected)) << "channel " << c;
    }
    // The change scheduled past the end is in place after the render.
    EXPECT_EQ(host.parameter(0), 0.3f);
    EXPECT_EQ(host.parameter(1), 0.5f);
    EXPECT_EQ(host.parameter(3), 0.2f);
    // Carries on at sample 256. The reference was advanced slice by slice above, so it is in step
    // for this render.
    const Channels next = channelSines(2, 64, 256);
    expectMatches(host.render(next, options), reference, next, scheduled);

    // Events the unit cannot apply: refused by the older library; the
    // current one takes them and leaves every value as it was.
    AudioUnitParameterEvent ramp = immediateEvent(0, 0, 0.5f);
    ramp.eventType = kParameterEvent_Ramped;
    // Id 4 is the first one past the four parameters.
    EXPECT_EQ(host.scheduleParameters({immediateEvent(4, 0, 0.5f)}),
              byGeneration(kAudioUnitErr_InvalidParameter, noErr));
    EXPECT_EQ(host.scheduleParameters({ramp}), byGeneration(paramErr, noErr));
    // Rendering with the same control set as before shows that neither the unknown id nor the ramp
    // changed a value the kernels use.
    const Channels after = channelSines(2, 64, 320);
    expectMatches(host.render(after, options), reference, after, scheduled);
}

TEST_P(KorvaneMonoRenderTest, SilentInputIsProcessedAndReportedSilent) {
    setControls(kActiveControls);
    initialise(2, false, 111);
    std::vector<ReferenceChannel> reference = seededChannels(111, 2);
    const Channels silence(2, std::vector<float>(256, 0.0f));
    RenderOptions silent;
    silent.inputSilent = true;
    silent.hostOutputBuffers = false;
    // In place: the output holds the guard values and the dither.
    const RenderResult inPlace = host.render(silence, silent);
    expectMatches(inPlace, reference, silence, kActiveControls);
    EXPECT_NE(inPlace.flags & kAudioUnitRenderAction_OutputIsSilence, 0u);
    // Silence here describes the input: the flag is passed on even though the kernels wrote
    // samples that are not zero.
    EXPECT_NE(inPlace.output[0][0], 0.0f);

    // Not in place: processed all the same, but the output is cleared.
    ASSERT_EQ(host.setGlobalFlag(kAudioUnitProperty_InPlaceProcessing, false), noErr);
    const RenderResult cleared = host.render(silence, silent);
    ASSERT_EQ(cleared.status, noErr);
    EXPECT_NE(cleared.flags & kAudioUnitRenderAction_OutputIsSilence, 0u);
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_EQ(bitsOf(cleared.output[c]), bitsOf(std::vector<float>(256, 0.0f)));
        // The reference output is dropped, but the call is needed to advance its state. The
        // kernels matching that state shows they really ran, which the cleared output cannot.
        reference[c].process(silence[c], kActiveControls);
        EXPECT_EQ(kernel(static_cast<UInt32>(c))->channelNoise(), reference[c].noise);
        EXPECT_TRUE(sameState(kernel(static_cast<UInt32>(c))->channelGainState(), reference[c].gain));
    }

    // Input not marked silent: neither is the output.
    const RenderResult sounding = host.render(silence);
    ASSERT_EQ(sounding.status, noErr);
    EXPECT_EQ(sounding.flags & kAudioUnitRenderAction_OutputIsSilence, 0u);
}

TEST_P(KorvaneMonoRenderTest, ProcessOfZeroFramesChangesNothing) {
    setControls(kActiveControls);
    initialise(1, false, 121);
    // Gives the kernel a state that is no longer fresh, so a zero-frame call that reset it would
    // be noticed.
    ASSERT_EQ(host.render(channelSines(1, 100)).status, noErr);
    const korvane::GainState before = kernel(0)->channelGainState();
    const korvane::NoiseState noiseBefore = kernel(0)->channelNoise();

    float source[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float destination[4] = {-7.0f, -7.0f, -7.0f, -7.0f};
    // Both starting values are tried, since a call that always wrote one fixed value would go
    // unnoticed with the other left out.
    for (bool preset : {true, false}) {
        bool silence = preset;
        processKernel(*kernelOf(unit(), 0), source, destination, 0, silence);
        EXPECT_EQ(silence, preset);
    }
    for (float f : destination) EXPECT_EQ(f, -7.0f);
    // The same rule through the whole unit: an empty render succeeds and leaves the kernel as it
    // was.
    EXPECT_EQ(host.render(Channels(1, std::vector<float>())).status, noErr);
    EXPECT_TRUE(sameState(kernel(0)->channelGainState(), before));
    EXPECT_EQ(kernel(0)->channelNoise(), noiseBefore);
}

TEST_P(KorvaneMonoRenderTest, RenderRefusesWhatItCannotServe) {
    EXPECT_EQ(host.render(channelSines(2, 16)).status, kAudioUnitErr_Uninitialized);
    initialise(2, false, 131);
    // One frame more than the default limit of 1156.
    EXPECT_EQ(host.render(channelSines(2, 1157)).status, kAudioUnitErr_TooManyFramesToProcess);

    // Output lists that do not fit the format are refused before anything is
    // written: one buffer for two channels, a buffer too short. A list with
    // some null buffers: refused by the older library; the current one
    // renders into buffers of its own and hands those back instead.
    float samples[64];
    // The marker value makes any write into the host's memory visible in the check after the loop.
    std::fill(std::begin(samples), std::end(samples), -3.0f);
    for (int variant = 0; variant < 3; ++variant) {
        // Variant 0 has one buffer for two channels, variant 1 offers 15 floats (60 bytes) where
        // 16 frames need 64, and variant 2 has a null first buffer. The two buffers start 32
        // floats apart, so each has its own half of the array.
        BufferListStorage list(variant == 0 ? 1 : 2);
        for (UInt32 b = 0; b < list.list()->mNumberBuffers; ++b)
            list.list()->mBuffers[b] = {1, 16 * sizeof(float), samples + 32 * b};
        if (variant == 1) list.list()->mBuffers[1].mDataByteSize = 15 * sizeof(float);
        if (variant == 2) list.list()->mBuffers[0].mData = nullptr;
        const bool refused = variant < 2 || kComponentManagerEra;
        EXPECT_EQ(host.renderCall(16, list.list()), refused ? paramErr : noErr) << "variant " << variant;
        if (!refused) {
            // The second buffer was usable, yet its pointer is replaced too: one null is enough
            // for the unit to supply its own buffers.
            EXPECT_NE(list.list()->mBuffers[1].mData, samples + 32);
        }
    }
    // Covers the accepted variant as well, whose audio went to the unit's buffers and not to this
    // array.
    for (float f : samples) EXPECT_EQ(f, -3.0f);
    EXPECT_EQ(host.setFormats(1, 1, false), kAudioUnitErr_PropertyNotWritable);  // formats fixed while initialised
}

TEST_P(KorvaneMonoRenderTest, ParameterWritesFromAnotherThreadDuringRendering) {
    initialise(2, false, 141);
    std::atomic<bool> done{false};
    // Cycles through the four ids with values from 0.0 to 0.9; i = 13, for example, writes 0.3 to
    // parameter 1. Which values a slice sees depends on timing, so there is no reference to
    // compare with and only the render status is checked.
    std::thread writer([&] {
        for (int i = 0; !done.load(); ++i)
            host.setParameter(static_cast<AudioUnitParameterID>(i % 4), static_cast<float>(i % 10) / 10.0f);
    });
    for (int i = 0; i < 200; ++i) ASSERT_EQ(host.render(channelSines(2, 64)).status, noErr);
    done.store(true);
    writer.join();
}

}  // namespace
}  // namespace au_test
