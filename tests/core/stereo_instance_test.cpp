// The stereo instance the stereo shells hold: creation, the rate held as a
// float, a block in pieces, reset to creation, save and restore.
#include "stereo_instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "processor_test_support.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// Both the working state and the stored state of creation are checked, since a reset later copies
// one from the other.
TEST(StereoInstance, CreationDrawsTheSeedsLeftFirstAndStartsAtTheDefaults) {
    std::srand(11);
    const StereoInstance instance;
    // Seeding rand() again with the same value makes freshStereoState() repeat the draws that
    // construction just took; otherwise the noise seeds compared below could differ.
    std::srand(11);
    const StereoState fresh = freshStereoState();
    EXPECT_TRUE(sameState(instance.state, fresh));
    EXPECT_TRUE(sameState(instance.created, fresh));
    const StereoCall call = beginStereoCall(instance);
    EXPECT_EQ(call.sampleRate, 44100.0);
    for (int i = 0; i < kNumControls; ++i) EXPECT_EQ(controlValue(call.controls, i), kControls[i].defaultValue);
}

// One block (300 frames) as the calls of a split: every piece processed with
// the call's controls and the rate as a float gives the bits of one
// processStereoBlock call from the state of creation, on both paths, in place
// or into other buffers.
template <class Sample>
void checkPieces(bool inPlace) {
    // Each split adds up to 300, so the pieces cover the block exactly. {17, 83, 0, 200} starts
    // its pieces at 0, 17, 100 and 100: the empty piece must neither move the position nor touch
    // the state.
    const std::vector<std::vector<int32_t>> splits = {{300}, {1, 299}, {17, 83, 0, 200}, {150, 150, 0}};
    const double rate = 48000.7;  // not a float: the instance holds its nearest one
    std::vector<Sample> l(300), r(300);
    const std::vector<float> nl = noiseAboveGuard(300, 5), nr = noiseAboveGuard(300, 6);
    for (std::size_t i = 0; i < l.size(); ++i) l[i] = static_cast<Sample>(nl[i]), r[i] = static_cast<Sample>(nr[i]);

    for (const auto& split : splits) {
        StereoInstance instance;
        instance.controls.write(kWet);
        setStereoSampleRate(instance, rate);

        // The noise seeds are drawn when the instance is constructed, so the reference run has to
        // start from a copy of this instance's own state.
        StereoState expectedState = instance.created;
        std::vector<Sample> wantL(300), wantR(300);
        const Sample* in[2] = {l.data(), r.data()};
        Sample* want[2] = {wantL.data(), wantR.data()};
        // The reference takes the rate through float as well: 48000.7 becomes 48000.69921875.
        // Passing the double unrounded would compare two slightly different rates.
        processStereoBlock(expectedState, static_cast<double>(static_cast<float>(rate)), kWet, in, want, 300);

        // In place, the output starts as a copy of the input, which leaves l and r intact for the
        // next split.
        std::vector<Sample> gotL = inPlace ? l : std::vector<Sample>(300),
                            gotR = inPlace ? r : std::vector<Sample>(300);
        const Sample* from[2] = {inPlace ? gotL.data() : l.data(), inPlace ? gotR.data() : r.data()};
        Sample* to[2] = {gotL.data(), gotR.data()};
        // Taken once before the loop, so all pieces share one set of controls and one rate; only
        // the state in the instance moves on between them.
        const StereoCall call = beginStereoCall(instance);
        int32_t first = 0;
        for (int32_t count : split) {
            // The pointers stay at the start of the block, and first gives the offset of the piece
            // in both input and output.
            processStereoFrames(instance, call, from, to, first, count);
            first += count;
        }
        EXPECT_EQ(firstDifference(gotL, wantL), -1) << split.size() << " pieces, in place " << inPlace;
        EXPECT_EQ(firstDifference(gotR, wantR), -1) << split.size() << " pieces, in place " << inPlace;
        // Equal samples alone would miss a state that differs only after the last frame, which the
        // next block would start from.
        EXPECT_TRUE(sameState(instance.state, expectedState)) << split.size() << " pieces";
    }
}

TEST(StereoInstance, PiecesOfABlockGiveTheBitsOfOneCall) {
    for (bool inPlace : {false, true}) {
        checkPieces<float>(inPlace);
        checkPieces<double>(inPlace);
    }
}

TEST(StereoInstance, NoFramesReadNoBuffer) {
    StereoInstance instance;
    const StereoState before = instance.state;
    // The channel arrays themselves are null, so even looking up a channel pointer would fail. A
    // negative count has to behave like zero, also with a nonzero first frame.
    for (int32_t count : {0, -1}) {
        processStereoFrames(instance, beginStereoCall(instance), static_cast<const float* const*>(nullptr),
                            static_cast<float* const*>(nullptr), 0, count);
        processStereoFrames(instance, beginStereoCall(instance), static_cast<const double* const*>(nullptr),
                            static_cast<double* const*>(nullptr), 5, count);
    }
    EXPECT_TRUE(sameState(instance.state, before));
}

TEST(StereoInstance, ResetReturnsToTheStateOfCreation) {
    StereoInstance instance;
    instance.controls.write(kInverse);
    const std::vector<float> l = noiseAboveGuard(200, 7), r = noiseAboveGuard(200, 8);
    const float* in[2] = {l.data(), r.data()};
    std::vector<float> firstL(200), firstR(200), againL(200), againR(200);
    float* first[2] = {firstL.data(), firstR.data()};
    float* again[2] = {againL.data(), againR.data()};
    processStereoFrames(instance, beginStereoCall(instance), in, first, 0, 200);
    // Without a state that has moved, the checks after the reset would pass even if it did
    // nothing.
    ASSERT_FALSE(sameState(instance.state, instance.created));
    resetStereoInstance(instance);
    EXPECT_TRUE(sameState(instance.state, instance.created));
    // The controls are not written again, so matching the first run also relies on the reset
    // leaving kInverse in place.
    processStereoFrames(instance, beginStereoCall(instance), in, again, 0, 200);
    EXPECT_EQ(firstDifference(againL, firstL), -1);
    EXPECT_EQ(firstDifference(againR, firstR), -1);
}

TEST(StereoInstance, SavesAndRestoresTheControlsThroughTheStateCodec) {
    StereoInstance instance;
    // Two values lie outside the range on purpose: the restored set below has -0.5 as 0 and 2.0 as
    // 1, while 0.25 and 1.0 come back unchanged.
    const ControlStateBytes saved = encodeControlState({-0.5f, 0.25f, 2.0f, 1.0f});
    const struct {
        const void* data;
        std::size_t size;
        bool restored;
    } cases[] = {{saved.data(), saved.size(), true}, {saved.data(), saved.size() - 1, false}, {nullptr, 16, false}};
    for (const auto& c : cases) {
        // Starting each case from the defaults shows that a refused restore, one byte short or
        // from null data, changes no control; the values restored by the first case would
        // otherwise linger.
        instance.controls.write(kDefaultControls);
        EXPECT_EQ(restoreStereoInstance(instance, c.data, c.size), c.restored) << c.size;
        const ControlSet want = c.restored ? ControlSet{0.0f, 0.25f, 1.0f, 1.0f} : kDefaultControls;
        EXPECT_EQ(saveStereoInstance(instance), encodeControlState(want)) << c.size;
    }
}

}  // namespace
}  // namespace korvane
