#include "floating_point_guard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mono_processor.h"
#include "processor_test_support.h"
#include "stereo_processor.h"

namespace korvane {
namespace {

using namespace korvane::testing;

#if KORVANE_X86 || KORVANE_ARM64

#if KORVANE_X86
// The caller's state as hosts may leave it: flush-to-zero and
// denormals-are-zero on, rounding toward zero; x87 at 53-bit precision and
// rounding down.
constexpr uint32_t kHostMxcsr = 0x1F80u | 0x8000u | 0x0040u | 0x6000u;
constexpr uint16_t kHostX87 = 0x027Fu | 0x0400u;

struct HostState {
    uint32_t mxcsr;
    uint16_t x87;
};
constexpr HostState kHostStates[] = {{kHostMxcsr, kHostX87}};

// Sets the host state for the lifetime of the object.
class HostEnvironment {
public:
    explicit HostEnvironment(HostState state = kHostStates[0]) : mxcsr_(_mm_getcsr()), x87_(readX87ControlWord()) {
        _mm_setcsr(state.mxcsr);
        writeX87ControlWord(state.x87);
    }
    ~HostEnvironment() {
        writeX87ControlWord(x87_);
        _mm_setcsr(mxcsr_);
    }

private:
    uint32_t mxcsr_;
    uint16_t x87_;
};

// Whatever the caller's state, the arithmetic runs with ours, and the caller
// gets back its own controls and exception flags, even when the arithmetic
// raised flags.
TEST(FloatingPointGuard, SetsWhatTheArithmeticNeedsAndRestoresTheCaller) {
    struct Caller {
        const char* what;
        HostState state;
    };
    const Caller callers[] = {
        {"a host's own settings", {kHostMxcsr, kHostX87}},
        {"ours, no flags", {kWantedMxcsr, kWantedX87ControlWord}},
        {"ours, inexact flag set", {kWantedMxcsr | 0x20u, kWantedX87ControlWord}},
        {"ours, every flag set", {kWantedMxcsr | 0x3Fu, kWantedX87ControlWord}},
        {"only flush-to-zero differs", {kWantedMxcsr | 0x8000u, kWantedX87ControlWord}},
        {"only the x87 precision differs", {kWantedMxcsr, 0x027Fu}},
    };
    for (const Caller& caller : callers) {
        const HostEnvironment host(caller.state);
        {
            const FloatingPointGuard guard;
            // The low six bits are the sticky flags.
            EXPECT_EQ(_mm_getcsr() & ~0x3Fu, kWantedMxcsr) << caller.what;
            EXPECT_EQ(readX87ControlWord(), kWantedX87ControlWord) << caller.what;
            volatile double zero = 0.0;
            volatile double quotient = 1.0 / zero;  // raises the divide-by-zero flag
            (void)quotient;
            EXPECT_NE(_mm_getcsr() & 0x04u, 0u) << caller.what;
        }
        EXPECT_EQ(_mm_getcsr(), caller.state.mxcsr) << caller.what;
        EXPECT_EQ(readX87ControlWord(), caller.state.x87) << caller.what;
    }
}
#else
// The caller's FPCR as a host may leave it: flush-to-zero, default NaN,
// rounding toward zero (mode 3), and half precision's alternative format
// (bit 26), which the guard leaves alone.
constexpr uint64_t kHostFpcr = kFpcrFlushToZero | kFpcrDefaultNaN | (3u << 22) | (1u << 26);
// Each field that changes the bits on its own (rounding upward is mode 1),
// and all of them.
using HostState = uint64_t;
constexpr HostState kHostStates[] = {kFpcrFlushToZero, kFpcrDefaultNaN, 1u << 22, 3u << 22, kHostFpcr};

class HostEnvironment {
public:
    explicit HostEnvironment(HostState fpcr) : fpcr_(readFpcr()) { writeFpcr(fpcr); }
    ~HostEnvironment() { writeFpcr(fpcr_); }

private:
    uint64_t fpcr_;
};

TEST(FloatingPointGuard, SetsWhatTheArithmeticNeedsAndRestoresTheCaller) {
    // Each field alone, and all of them with a field the guard keeps.
    for (uint64_t host :
         {kFpcrFlushToZero, kFpcrDefaultNaN, uint64_t{1} << 22, uint64_t{2} << 22, kHostFpcr, uint64_t{0}}) {
        SCOPED_TRACE(host);
        const HostEnvironment environment(host);
        ASSERT_EQ(readFpcr(), host);  // the emulator and the processor keep every field set here
        {
            const FloatingPointGuard guard;
            EXPECT_EQ(readFpcr(), host & ~kFpcrCleared);
        }
        EXPECT_EQ(readFpcr(), host);
    }
}
#endif

// Inputs whose processing meets subnormals (tiny samples, tiny drive) and
// many roundings, and at the end NaNs with payloads (which a default-NaN
// mode would replace): the host's state would change the bits without the
// guard.
std::vector<float> awkwardInput() {
    std::vector<float> v = noiseAboveGuard(400, 21, 0.9);
    for (int i = 0; i < 400; i += 7) v[i] *= 1e-30f;
    for (int i = 3; i < 400; i += 11) v[i] = 1e-39f;
    for (uint32_t bits : {0x7FC12345u, 0xFFA00001u}) {
        float nan;
        std::memcpy(&nan, &bits, sizeof nan);
        v[bits & 1u ? 396 : 398] = nan;
    }
    return v;
}

TEST(FloatingPointGuard, ProcessingGivesTheSameBitsUnderAHostsSettings) {
    for (const HostState& state : kHostStates)
        for (ControlSet c : {kWet, kInverse, ControlSet{0.0f, 1.0f, 0.0f, 1.0f}, kDefaultControls}) {
            SCOPED_TRACE(::testing::Message() << "host state " << &state - kHostStates << ", A " << c.A);
            const std::vector<float> l = awkwardInput();
            std::vector<float> r = noiseAboveGuard(400, 22);
            for (float& x : r) x *= 1e-20f;
            const std::vector<double> dl = widened(l), dr = widened(r);
            std::vector<float> outL[2], outR[2], mono[2];
            std::vector<double> doutL[2], doutR[2];
            StereoState st[2] = {warmState(), warmState()};
            MonoState ms[2] = {{warmState().gain, 4294934529u}, {warmState().gain, 4294934529u}};
            for (int pass = 0; pass < 2; ++pass) {
                outL[pass].resize(400);
                outR[pass].resize(400);
                mono[pass].resize(400);
                doutL[pass].resize(400);
                doutR[pass].resize(400);
                const float* in[2] = {l.data(), r.data()};
                float* out[2] = {outL[pass].data(), outR[pass].data()};
                const double* din[2] = {dl.data(), dr.data()};
                double* dout[2] = {doutL[pass].data(), doutR[pass].data()};
                if (pass == 1) {
                    const HostEnvironment host(state);
                    processStereoBlock(st[pass], 44100.0, c, in, out, 400);
                    processStereoBlock(st[pass], 44100.0, c, din, dout, 400);
                    processMonoBlock(ms[pass], 44100.0, c, l.data(), mono[pass].data(), 400, 1);
                } else {
                    processStereoBlock(st[pass], 44100.0, c, in, out, 400);
                    processStereoBlock(st[pass], 44100.0, c, din, dout, 400);
                    processMonoBlock(ms[pass], 44100.0, c, l.data(), mono[pass].data(), 400, 1);
                }
            }
            EXPECT_EQ(firstDifference(outL[0], outL[1]), -1);
            EXPECT_EQ(firstDifference(outR[0], outR[1]), -1);
            EXPECT_EQ(firstDifference(doutL[0], doutL[1]), -1);
            EXPECT_EQ(firstDifference(doutR[0], doutR[1]), -1);
            EXPECT_EQ(firstDifference(mono[0], mono[1]), -1);
            EXPECT_TRUE(sameState(st[0], st[1]));
            EXPECT_TRUE(sameBits(ms[0].gain, ms[1].gain));
            EXPECT_EQ(ms[0].noise, ms[1].noise);
        }
}

#endif

}  // namespace
}  // namespace korvane
