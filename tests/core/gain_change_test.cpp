#include "gain_change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "block_coefficients.h"
#include "loop_form_fixture.h"
#include "mono_processor.h"
#include "processor_test_support.h"
#include "stereo_processor.h"

namespace korvane {
namespace {

using namespace korvane::testing;

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 256;

// Wet mode with no dry share (D = 1), so that below the shaper's bend the
// output is the input times the gain change; inverse mode likewise (D = 0).
constexpr ControlSet kWetOnly = {0.3f, 0.0f, 0.618f, 1.0f};
constexpr ControlSet kInverseOnly = {0.3f, 0.0f, 0.618f, 0.0f};
constexpr ControlSet kBypassed = {1.0f, 0.0f, 0.618f, 1.0f};

std::vector<float> tone(int32_t frames, double level) {
    std::vector<float> v(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) v[static_cast<size_t>(i)] = static_cast<float>(level * std::sin(0.05 * i));
    return v;
}

// What a signal gives through one processing path, in blocks of kBlock
// frames: the reading after each block, and the peaks of the last block.
struct Readings {
    std::vector<float> afterBlock;
    double lastInPeak = 0.0;
    double lastOutPeak = 0.0;
};

enum class Path { kStereoFloat, kStereoDouble, kMono };
constexpr Path kPaths[] = {Path::kStereoFloat, Path::kStereoDouble, Path::kMono};
const char* pathName(Path p) {
    return p == Path::kStereoFloat ? "stereo float" : p == Path::kStereoDouble ? "stereo double" : "mono";
}

class GainChange : public OnEachLoopForm {
protected:
    // Runs the signal (on both channels of the stereo paths, on the one
    // channel of the mono path) from a fresh gain computer, or from the
    // state warmState() gives (its gain 0.97).
    Readings run(Path path, ControlSet controls, const std::vector<float>& signal, bool warm = false) {
        StereoState stereo = warmState();
        if (!warm) stereo.gain = GainState{};
        MonoState mono{stereo.gain, stereo.noiseL};
        Readings r;
        std::vector<float> outL(kBlock), outR(kBlock);
        std::vector<double> inD(kBlock), outDL(kBlock), outDR(kBlock);
        for (size_t start = 0; start < signal.size(); start += kBlock) {
            const int32_t n = static_cast<int32_t>(std::min<size_t>(kBlock, signal.size() - start));
            const float* in = signal.data() + start;
            double inPeak = 0.0, outPeak = 0.0;
            for (int32_t i = 0; i < n; ++i) {
                inPeak = std::max(inPeak, std::fabs(double{in[i]}));
                inD[static_cast<size_t>(i)] = in[i];
            }
            if (path == Path::kStereoDouble) {
                const double* ins[2] = {inD.data(), inD.data()};
                double* outs[2] = {outDL.data(), outDR.data()};
                processStereoBlockOn(GetParam(), stereo, kRate, controls, ins, outs, n);
                std::copy(outDL.begin(), outDL.begin() + n, outL.begin());
            } else if (path == Path::kStereoFloat) {
                const float* ins[2] = {in, in};
                float* outs[2] = {outL.data(), outR.data()};
                processStereoBlockOn(GetParam(), stereo, kRate, controls, ins, outs, n);
            } else {
                processMonoBlockOn(GetParam(), mono, kRate, controls, in, outL.data(), static_cast<uint32_t>(n), 1);
            }
            for (int32_t i = 0; i < n; ++i)
                outPeak = std::max(outPeak, std::fabs(double{outL[static_cast<size_t>(i)]}));
            r.afterBlock.push_back(path == Path::kMono ? gainChangeDb(mono.gainChange)
                                                       : gainChangeDb(stereo.gainChange));
            r.lastInPeak = inPeak;
            r.lastOutPeak = outPeak;
        }
        // A call without frames processes nothing and leaves the reading.
        const float before = path == Path::kMono ? gainChangeDb(mono.gainChange) : gainChangeDb(stereo.gainChange);
        const float* ins[2] = {signal.data(), signal.data()};
        float* outs[2] = {outL.data(), outR.data()};
        processStereoBlockOn(GetParam(), stereo, kRate, kBypassed, ins, outs, 0);
        processMonoBlockOn(GetParam(), mono, kRate, kBypassed, signal.data(), outL.data(), 0, 1);
        EXPECT_EQ(path == Path::kMono ? gainChangeDb(mono.gainChange) : gainChangeDb(stereo.gainChange), before)
            << pathName(path);
        return r;
    }

    // The stereo paths give the same readings bit for bit (they leave the
    // same state); the mono path is returned for its own checks.
    std::vector<Readings> runEachPath(ControlSet controls, const std::vector<float>& signal, bool warm = false) {
        std::vector<Readings> all;
        for (Path p : kPaths) all.push_back(run(p, controls, signal, warm));
        EXPECT_EQ(all[0].afterBlock, all[1].afterBlock) << "the sample types disagree";
        return all;
    }
};
KORVANE_ON_EACH_LOOP_FORM(GainChange);

std::vector<float> silence(int32_t frames) { return std::vector<float>(static_cast<size_t>(frames), 0.0f); }

TEST_P(GainChange, SilenceAndBypassReadZero) {
    const struct {
        const char* name;
        ControlSet controls;
        std::vector<float> signal;
        bool warm;
    } cases[] = {
        {"silence, wet", kWetOnly, silence(kBlock * 8), false},
        {"silence, inverse", kInverseOnly, silence(kBlock * 8), false},
        {"loud tone, bypassed, gain computer left at 0.97", kBypassed, tone(kBlock * 8, 0.9), true},
    };
    for (const auto& c : cases)
        for (const Readings& r : runEachPath(c.controls, c.signal, c.warm))
            EXPECT_EQ(r.afterBlock, std::vector<float>(8, 0.0f)) << c.name;
}

// A settled tone, quiet (the gain barely moved) to loud. In wet mode with no
// dry share the output's level over the input's is the reading (the shaper's
// bend adds a little at the loudest); in inverse mode the output carries a
// fixed scale besides, taken from a tone too quiet to move the gain.
TEST_P(GainChange, SteadyToneReadsTheLevelChangeItCauses) {
    constexpr int32_t kSettled = kBlock * 40;
    const auto outOverIn = [](const Readings& r) { return 20.0 * std::log10(r.lastOutPeak / r.lastInPeak); };
    const std::vector<Readings> quiet = runEachPath(kInverseOnly, tone(kSettled, 0.001));
    const struct {
        double level;
        double wetLow, wetHigh;  // where the wet reading must lie, dB
    } cases[] = {
        {0.01, -0.5, -0.01},
        {0.1, -3.0, -1.0},
        {0.3, -8.0, -5.0},
        {0.9, -20.0, -12.0},
    };
    for (const auto& c : cases) {
        const std::vector<Readings> wet = runEachPath(kWetOnly, tone(kSettled, c.level));
        const std::vector<Readings> inverse = runEachPath(kInverseOnly, tone(kSettled, c.level));
        for (size_t p = 0; p < wet.size(); ++p) {
            const double reading = wet[p].afterBlock.back();
            EXPECT_GT(reading, c.wetLow) << c.level << " " << pathName(kPaths[p]);
            EXPECT_LT(reading, c.wetHigh) << c.level << " " << pathName(kPaths[p]);
            EXPECT_NEAR(reading, outOverIn(wet[p]), 0.25) << c.level << " " << pathName(kPaths[p]);
            // The same tone in inverse mode raises the level instead.
            const double raised = inverse[p].afterBlock.back();
            const double fixedScale = outOverIn(quiet[p]) - quiet[p].afterBlock.back();
            EXPECT_GT(raised, 0.0) << c.level << " " << pathName(kPaths[p]);
            if (c.level <= 0.3) {  // below the shaper's bend
                EXPECT_NEAR(raised, outOverIn(inverse[p]) - fixedScale, 0.15) << c.level << " " << pathName(kPaths[p]);
            }
        }
    }
}

TEST_P(GainChange, BurstReadsWhileLoudAndZeroAfterItsRelease) {
    constexpr size_t kBurstBlocks = 8, kBlocks = 40;
    std::vector<float> signal = tone(kBlock * kBlocks, 0.9);
    std::fill(signal.begin() + kBlock * kBurstBlocks, signal.end(), 0.0f);
    for (const Readings& r : runEachPath(kWetOnly, signal)) {
        for (size_t b = 4; b < kBurstBlocks; ++b) EXPECT_LT(r.afterBlock[b], -10.0f) << b;
        // Released (the curve still lags by a block): back up without a step
        // down, to exactly 0 within 16 blocks (93 ms), and no further.
        size_t zeroFrom = kBlocks;
        for (size_t b = kBurstBlocks + 1; b < kBlocks; ++b) {
            EXPECT_GE(r.afterBlock[b], r.afterBlock[b - 1]) << b;
            if (r.afterBlock[b] == 0.0f && zeroFrom == kBlocks) zeroFrom = b;
        }
        EXPECT_LT(zeroFrom, kBurstBlocks + 16);
    }
}

// The function itself, on states the processors leave and some they do not.
TEST(GainChangeDb, ModesRangeAndGuards) {
    const auto coefficients = [](ControlSet c) { return computeBlockCoefficients(kRate, c); };
    const auto withGain = [](double gain) {
        GainState g{};
        g.gain = gain;
        return g;
    };
    const struct {
        double gain;
        ControlSet controls;
        float expected;
    } cases[] = {
        {1.0, kWetOnly, 0.0f},
        {0.5, kWetOnly, static_cast<float>(20.0 * std::log10(0.25))},     // -12.04
        {0.5, kInverseOnly, static_cast<float>(20.0 * std::log10(2.0))},  // +6.02
        {0.5, kBypassed, 0.0f},
        {1.0 - 0.9999, kWetOnly, kGainChangeMinDb},      // -160 dB, clamped
        {1.0 - 0.9999, kInverseOnly, kGainChangeMaxDb},  // +80 dB, clamped
        {1.0 - 1e-6, kWetOnly, 0.0f},                    // within the dead band
        {0.0, kWetOnly, 0.0f},                           // a state before any frame
        {NAN, kWetOnly, 0.0f},
        {2.0, kInverseOnly, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gainChangeDb(gainChangeFactor(withGain(c.gain), coefficients(c.controls))), c.expected)
            << c.gain << " D " << c.controls.D;
    // Factors no state gives.
    EXPECT_EQ(gainChangeDb(0.0), 0.0f);
    EXPECT_EQ(gainChangeDb(-1.0), 0.0f);
    EXPECT_EQ(gainChangeDb(NAN), 0.0f);
    EXPECT_EQ(gainChangeDb(INFINITY), kGainChangeMaxDb);
}

}  // namespace
}  // namespace korvane
