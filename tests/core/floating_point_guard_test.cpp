#include "floating_point_guard.h"

#include <gtest/gtest.h>

#include <vector>

#include "mono_processor.h"
#include "processor_test_support.h"
#include "stereo_processor.h"

namespace korvane {
namespace {

using namespace korvane::testing;

#if KORVANE_X86

// The caller's state as hosts may leave it: flush-to-zero and
// denormals-are-zero on, rounding toward zero; x87 at 53-bit precision and
// rounding down.
constexpr uint32_t kHostMxcsr = 0x1F80u | 0x8000u | 0x0040u | 0x6000u;
constexpr uint16_t kHostX87 = 0x027Fu | 0x0400u;

// Sets the host state for the lifetime of the object.
class HostEnvironment {
public:
    explicit HostEnvironment(uint32_t mxcsr = kHostMxcsr, uint16_t x87 = kHostX87)
        : mxcsr_(_mm_getcsr()), x87_(readX87ControlWord()) {
        _mm_setcsr(mxcsr);
        writeX87ControlWord(x87);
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
        uint32_t mxcsr;
        uint16_t x87;
    };
    const Caller callers[] = {
        {"a host's own settings", kHostMxcsr, kHostX87},
        {"ours, no flags", kWantedMxcsr, kWantedX87ControlWord},
        {"ours, inexact flag set", kWantedMxcsr | 0x20u, kWantedX87ControlWord},
        {"ours, every flag set", kWantedMxcsr | 0x3Fu, kWantedX87ControlWord},
        {"only flush-to-zero differs", kWantedMxcsr | 0x8000u, kWantedX87ControlWord},
        {"only the x87 precision differs", kWantedMxcsr, 0x027Fu},
    };
    for (const Caller& caller : callers) {
        const HostEnvironment host(caller.mxcsr, caller.x87);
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
        EXPECT_EQ(_mm_getcsr(), caller.mxcsr) << caller.what;
        EXPECT_EQ(readX87ControlWord(), caller.x87) << caller.what;
    }
}

// Inputs whose processing meets subnormals (tiny samples, tiny drive) and
// many roundings: the host's state would change the bits without the guard.
std::vector<float> awkwardInput() {
    std::vector<float> v = noiseAboveGuard(400, 21, 0.9);
    for (int i = 0; i < 400; i += 7) v[i] *= 1e-30f;
    for (int i = 3; i < 400; i += 11) v[i] = 1e-39f;
    return v;
}

TEST(FloatingPointGuard, ProcessingGivesTheSameBitsUnderAHostsSettings) {
    for (ControlSet c : {kWet, kInverse, ControlSet{0.0f, 1.0f, 0.0f, 1.0f}}) {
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
                const HostEnvironment host;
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
