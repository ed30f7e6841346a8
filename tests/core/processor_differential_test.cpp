// The fast loops against the plain reference form, bit for bit, over random
// blocks: random controls (out-of-range ones included), sample rates from 0
// to 192000 Hz, block sizes, in place and not, and inputs salted with NaN,
// infinities, zeros and values around the guard's limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "loop_form_fixture.h"
#include "mono_processor.h"
#include "processor_test_support.h"
#include "reference_processors.h"
#include "stereo_processor.h"

namespace korvane {
namespace {

using namespace korvane::testing;

class RandomBlocks {
public:
    explicit RandomBlocks(unsigned seed) : rng_(seed) {}

    float control(bool finiteOnly) {
        const int kind = pick(20);
        if (kind == 0) return 0.0f;
        if (kind == 1) return 1.0f;  // A = 1 bypasses
        if (kind == 2) return 0.5f;
        if (kind == 3) return std::uniform_real_distribution<float>(-3.0f, 4.0f)(rng_);
        if (kind == 4) return 0.9999870657920837f;
        if (!finiteOnly && kind == 5) return pick(2) ? NAN : (pick(2) ? INFINITY : -INFINITY);
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
    }

    ControlSet controls(bool finiteOnly) {
        return {control(finiteOnly), control(finiteOnly), control(finiteOnly), control(finiteOnly)};
    }

    double sampleRate() {
        const double common[] = {0.0, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
        if (pick(2)) return common[pick(7)];
        // The host's rate is a float. A few hertz give windows of one to a
        // dozen frames, which close at every place in a step of the loops.
        const double highest = pick(8) == 0 ? 40.0 : 192000.0;
        return static_cast<float>(std::uniform_real_distribution<double>(0.0, highest)(rng_));
    }

    float sample() {
        switch (pick(40)) {
            case 0: return NAN;
            case 1: return INFINITY;
            case 2: return -INFINITY;
            case 3: return 0.0f;
            case 4: return -0.0f;
            case 5: return 1e-40f;                        // float subnormal
            case 6: return -1.17e-23f;                    // guarded
            case 7: return 1.1800001e-23f;                // just above the guard's limit
            case 8: return std::ldexp(1.0f, -pick(140));  // many exponents
            case 9: return 30.0f * (pick(2) ? 1 : -1);    // beyond the clamp
            default: return std::uniform_real_distribution<float>(-1.2f, 1.2f)(rng_);
        }
    }

    std::vector<float> samples(std::size_t n) {
        std::vector<float> v(n);
        for (float& x : v) x = sample();
        return v;
    }

    std::mt19937& rng() { return rng_; }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    StereoState state() {
        StereoState st{};
        st.noiseL = std::uniform_int_distribution<uint32_t>(16386u, 0xFFFFFFFFu)(rng_);
        st.noiseR = std::uniform_int_distribution<uint32_t>(16386u, 0xFFFFFFFFu)(rng_);
        return st;
    }

private:
    std::mt19937 rng_;
};

// Bit equality, except that any NaN agrees with any NaN: where both operands
// of an operation are NaN (a NaN sample meeting a NaN coefficient from an
// out-of-range control), x86 returns the first one's payload, and compilers
// may swap the operands of + and *, so the payload is not pinned down.
template <class Sample>
bool agree(Sample fast, Sample plain) {
    if (std::isnan(fast) && std::isnan(plain)) return true;
    return bitsOf(fast) == bitsOf(plain);
}

bool agree(const GainState& a, const GainState& b) {
    const double* x = &a.pointNew;
    const double* y = &b.pointNew;
    for (int i = 0; i < 7; ++i)
        if (!agree(x[i], y[i])) return false;
    return true;
}

void stereoRounds(LoopForm form, bool finiteOnly, unsigned seed) {
    RandomBlocks random(seed);
    for (int round = 0; round < 300; ++round) {
        StereoState fast = random.state();
        StereoState plain = fast;
        // Several calls on one state, each with its own controls and rate.
        for (int call = 0; call < 4; ++call) {
            const ControlSet c = random.controls(finiteOnly);
            const double rate = random.sampleRate();
            const int32_t frames = random.pick(6) == 0 ? random.pick(3) : random.pick(700);
            const bool inPlace = random.pick(2);
            const std::vector<float> l = random.samples(frames), r = random.samples(frames);
            std::vector<float> fl = l, fr = r, pl(frames), pr(frames);
            const float* pin[2] = {l.data(), r.data()};
            float* pout[2] = {pl.data(), pr.data()};
            reference::processStereoBlock(plain, rate, c, pin, pout, frames);
            std::vector<float> sepL(frames), sepR(frames);
            const float* fin[2] = {fl.data(), fr.data()};
            float* fout[2] = {inPlace ? fl.data() : sepL.data(), inPlace ? fr.data() : sepR.data()};
            processStereoBlockOn(form, fast, rate, c, fin, fout, frames);
            const std::vector<float>& outL = inPlace ? fl : sepL;
            const std::vector<float>& outR = inPlace ? fr : sepR;
            for (int32_t i = 0; i < frames; ++i) {
                ASSERT_TRUE(agree(outL[i], pl[i])) << "round " << round << " frame " << i << " in " << l[i] << " fast "
                                                   << outL[i] << " plain " << pl[i];
                ASSERT_TRUE(agree(outR[i], pr[i])) << "round " << round << " frame " << i << " in " << r[i] << " fast "
                                                   << outR[i] << " plain " << pr[i];
            }
            ASSERT_TRUE(agree(fast.gain, plain.gain)) << round;
            ASSERT_EQ(fast.noiseL, plain.noiseL);
            ASSERT_EQ(fast.noiseR, plain.noiseR);

            // The 64-bit path on the same inputs, from copies of the state.
            StereoState fast64 = fast, plain64 = plain;
            std::vector<double> dl = widened(l), dr = widened(r);
            // Values no float has: double subnormals and huge doubles.
            for (std::vector<double>* v : {&dl, &dr})
                for (double& x : *v)
                    if (random.pick(30) == 0) x = random.pick(2) ? 4e-320 * (random.pick(2) ? 1 : -1) : 1e300;
            std::vector<double> fdl(frames), fdr(frames), pdl(frames), pdr(frames);
            const double* din[2] = {dl.data(), dr.data()};
            double* fdout[2] = {fdl.data(), fdr.data()};
            double* pdout[2] = {pdl.data(), pdr.data()};
            processStereoBlockOn(form, fast64, rate, c, din, fdout, frames);
            reference::processStereoBlock(plain64, rate, c, din, pdout, frames);
            for (int32_t i = 0; i < frames; ++i) {
                ASSERT_TRUE(agree(fdl[i], pdl[i])) << "round " << round << " frame " << i;
                ASSERT_TRUE(agree(fdr[i], pdr[i])) << "round " << round << " frame " << i;
            }
            ASSERT_TRUE(agree(fast64.gain, plain64.gain)) << round;
        }
    }
}

void monoRounds(LoopForm form, bool finiteOnly, unsigned seed) {
    RandomBlocks random(seed);
    for (int round = 0; round < 300; ++round) {
        MonoState fastState{{}, random.state().noiseL};
        MonoState plainState = fastState;
        for (int call = 0; call < 4; ++call) {
            const ControlSet c = random.controls(finiteOnly);
            // The kernel's rate is a double.
            const double rate = random.pick(2) ? random.sampleRate()
                                               : std::uniform_real_distribution<double>(0.0, 192000.0)(random.rng());
            const uint32_t frames = random.pick(6) == 0 ? random.pick(3) : random.pick(700);
            const uint32_t stride = 1 + random.pick(3);
            const bool inPlace = random.pick(2);
            const std::vector<float> in = random.samples(frames * stride);
            std::vector<float> fast = in, plain = in;
            std::vector<float> separate = in;
            reference::processMonoBlock(plainState, rate, c, in.data(), plain.data(), frames, stride);
            float* out = inPlace ? fast.data() : separate.data();
            processMonoBlockOn(form, fastState, rate, c, fast.data(), out, frames, stride);
            const std::vector<float>& result = inPlace ? fast : separate;
            for (std::size_t i = 0; i < in.size(); ++i)
                ASSERT_TRUE(agree(result[i], plain[i])) << "round " << round << " sample " << i;
            ASSERT_TRUE(agree(fastState.gain, plainState.gain)) << round;
            ASSERT_EQ(fastState.noise, plainState.noise);
        }
    }
}

class ProcessorDifferentialStereo : public OnEachLoopForm {};
KORVANE_ON_EACH_LOOP_FORM(ProcessorDifferentialStereo);
class ProcessorDifferentialMono : public OnEachLoopForm {};
KORVANE_ON_EACH_LOOP_FORM(ProcessorDifferentialMono);

// The generator's step undone: each xorshift is undone by repeating it.
NoiseState stepBack(NoiseState s) {
    for (int i = 0; i < 7; ++i) s = s ^ (s << 5);  // 7 * 5 > 32 bits
    s = s ^ (s >> 17);                             // 17 > 32 - 17: once undoes it
    for (int i = 0; i < 3; ++i) s = s ^ (s << 13);
    return s;
}

// Frames whose guarded value lies so near a float rounding boundary that the
// dither moves it to the other float: the loop must take the extended steps.
// The states were found by search; the block starts a few steps earlier, so
// such a frame falls at each place in a step of the loop.
TEST_P(ProcessorDifferentialMono, DitherMovesFloatsBesideARoundingBoundary) {
    for (NoiseState boundary : {375993643u, 962321409u, 1500459493u, 1924642818u}) {
        NoiseState start = boundary;
        for (uint32_t at = 0; at < 6; ++at, start = stepBack(start)) {
            const std::vector<float> zeros(67, 0.0f);
            std::vector<float> fast(67), plain(67);
            MonoState fastState{{}, start}, plainState{{}, start};
            for (ControlSet c : {kDefaultControls, kWet}) {  // bypass, then wet mode on the guarded zeros
                processMonoBlockOn(GetParam(), fastState, 44100.0, c, zeros.data(), fast.data(), 67, 1);
                reference::processMonoBlock(plainState, 44100.0, c, zeros.data(), plain.data(), 67, 1);
                EXPECT_EQ(firstDifference(fast, plain), -1) << boundary << " at " << at;
            }
            NoiseState forward = start;
            for (uint32_t i = 0; i < at; ++i) stepNoise(forward);
            ASSERT_EQ(forward, boundary);
            // In bypass that frame's output is its guarded value, dithered.
            const float guarded = static_cast<float>(unsignedToDouble(boundary) * 1.18e-17);
            MonoState bypassed{{}, start};
            processMonoBlockOn(GetParam(), bypassed, 44100.0, kDefaultControls, zeros.data(), fast.data(), at + 1, 1);
            EXPECT_NE(floatBits(fast[at]), floatBits(guarded)) << boundary << " at " << at;
        }
    }
}

// Each processor state keeps its coefficients between calls. A change of any
// one control (by as little as a step of one float) or of the rate between
// two calls must reach the second call, at every block size, and two
// instances on different settings, called in turn, must not see each
// other's: every call is held to the plain form, which works its
// coefficients out afresh each time.
struct SettingChange {
    const char* what;
    ControlSet before, after;
    double rateBefore, rateAfter;
};
const SettingChange kSettingChanges[] = {
    {"Thresh", {0.5f, 0.3f, 0.6f, 0.8f}, {0.3f, 0.3f, 0.6f, 0.8f}, 48000.0, 48000.0},
    {"Thresh by one float", {0.5f, 0.3f, 0.6f, 0.8f}, {0.50000006f, 0.3f, 0.6f, 0.8f}, 48000.0, 48000.0},
    {"Attack", {0.5f, 0.3f, 0.6f, 0.8f}, {0.5f, 0.9f, 0.6f, 0.8f}, 48000.0, 48000.0},
    {"Release", {0.5f, 0.3f, 0.6f, 0.8f}, {0.5f, 0.3f, 0.1f, 0.8f}, 48000.0, 48000.0},
    {"Inv/Wet within wet mode", {0.5f, 0.3f, 0.6f, 0.8f}, {0.5f, 0.3f, 0.6f, 0.7f}, 48000.0, 48000.0},
    {"Inv/Wet to inverse mode", {0.5f, 0.3f, 0.6f, 0.8f}, {0.5f, 0.3f, 0.6f, 0.3f}, 48000.0, 48000.0},
    {"Thresh to bypass", {0.5f, 0.3f, 0.6f, 0.8f}, {1.0f, 0.3f, 0.6f, 0.8f}, 48000.0, 48000.0},
    {"Thresh from NaN", {NAN, 0.3f, 0.6f, 0.3f}, {0.5f, 0.3f, 0.6f, 0.3f}, 48000.0, 48000.0},
    {"sample rate", {0.5f, 0.3f, 0.6f, 0.8f}, {0.5f, 0.3f, 0.6f, 0.8f}, 48000.0, 44100.0},
};
const int32_t kChangeBlocks[] = {1, 2, 3, 5, 16, 31, 32, 64, 65, 128, 512, 2048};

// The first index where the outputs disagree (see agree), or -1.
long firstDisagreement(const std::vector<float>& fast, const std::vector<float>& plain) {
    for (std::size_t i = 0; i < fast.size(); ++i)
        if (!agree(fast[i], plain[i])) return static_cast<long>(i);
    return -1;
}

TEST_P(ProcessorDifferentialStereo, ASettingChangedBetweenCallsTakesEffectOnTheNextCall) {
    for (const SettingChange& change : kSettingChanges) {
        for (int32_t frames : kChangeBlocks) {
            const std::vector<float> l = noiseAboveGuard(frames, 31, 0.9), r = noiseAboveGuard(frames, 32, 0.9);
            const float* in[2] = {l.data(), r.data()};
            // Two instances, a and b, on the settings the other way round.
            StereoState fast[2] = {warmState(), warmState()}, plain[2] = {warmState(), warmState()};
            for (int call = 0; call < 4; ++call) {
                for (int instance = 0; instance < 2; ++instance) {
                    const bool after = (call + instance) % 2 == 1;
                    const ControlSet c = after ? change.after : change.before;
                    const double rate = after ? change.rateAfter : change.rateBefore;
                    std::vector<float> fl(frames), fr(frames), pl(frames), pr(frames);
                    float* fout[2] = {fl.data(), fr.data()};
                    float* pout[2] = {pl.data(), pr.data()};
                    processStereoBlockOn(GetParam(), fast[instance], rate, c, in, fout, frames);
                    reference::processStereoBlock(plain[instance], rate, c, in, pout, frames);
                    ASSERT_EQ(firstDisagreement(fl, pl), -1)
                        << change.what << ", " << frames << " frames, call " << call << ", instance " << instance;
                    ASSERT_EQ(firstDisagreement(fr, pr), -1) << change.what << ", " << frames << " frames";
                    ASSERT_TRUE(agree(fast[instance].gain, plain[instance].gain)) << change.what << ", " << frames;
                }
            }
        }
    }
}

TEST_P(ProcessorDifferentialMono, ASettingChangedBetweenCallsTakesEffectOnTheNextCall) {
    for (const SettingChange& change : kSettingChanges) {
        for (int32_t frames : kChangeBlocks) {
            const std::vector<float> in = noiseAboveGuard(frames, 33, 0.9);
            MonoState fast[2] = {{warmState().gain, 4294934529u}, {warmState().gain, 4294934529u}};
            MonoState plain[2] = {fast[0], fast[1]};
            for (int call = 0; call < 4; ++call) {
                for (int instance = 0; instance < 2; ++instance) {
                    const bool after = (call + instance) % 2 == 1;
                    const ControlSet c = after ? change.after : change.before;
                    const double rate = after ? change.rateAfter : change.rateBefore;
                    std::vector<float> f(frames), p(frames);
                    processMonoBlockOn(GetParam(), fast[instance], rate, c, in.data(), f.data(), frames, 1);
                    reference::processMonoBlock(plain[instance], rate, c, in.data(), p.data(), frames, 1);
                    ASSERT_EQ(firstDisagreement(f, p), -1)
                        << change.what << ", " << frames << " frames, call " << call << ", instance " << instance;
                    ASSERT_TRUE(agree(fast[instance].gain, plain[instance].gain)) << change.what << ", " << frames;
                }
            }
        }
    }
}

TEST_P(ProcessorDifferentialStereo, MatchesThePlainFormBitForBit) { stereoRounds(GetParam(), true, 1); }
TEST_P(ProcessorDifferentialStereo, WithNonFiniteControls) { stereoRounds(GetParam(), false, 2); }
TEST_P(ProcessorDifferentialMono, MatchesThePlainFormBitForBit) { monoRounds(GetParam(), true, 3); }
TEST_P(ProcessorDifferentialMono, WithNonFiniteControls) { monoRounds(GetParam(), false, 4); }

}  // namespace
}  // namespace korvane
