// Short blocks whose every output bit and final state were computed by
// golden_blocks.py from the arithmetic alone (python3 golden_blocks.py
// rewrites processor_golden_blocks.inc). They pin the whole chain, so an
// error that the property tests cannot see (one that cancels out between two
// runs) is still caught.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "loop_form_fixture.h"
#include "mono_processor.h"
#include "processor_test_support.h"
#include "stereo_processor.h"

namespace korvane {
namespace {

using namespace korvane::testing;

constexpr int kMaxFrames = 32;

template <class OutBits>
struct StereoGolden {
    double rate;
    uint32_t controls[4];
    uint64_t gain[7];
    uint32_t noiseL, noiseR;
    int frames;
    uint32_t left[kMaxFrames], right[kMaxFrames];
    OutBits outL[kMaxFrames], outR[kMaxFrames];
    uint64_t finalGain[7];
    uint32_t finalL, finalR;
};
using StereoGolden32 = StereoGolden<uint32_t>;
using StereoGolden64 = StereoGolden<uint64_t>;

struct MonoGolden {
    double rate;
    uint32_t controls[4];
    uint64_t gain[7];
    uint32_t noise;
    int frames;
    uint32_t input[kMaxFrames];
    uint32_t output[kMaxFrames];
    uint64_t finalGain[7];
    uint32_t finalNoise;
};

#include "processor_golden_blocks.inc"

template <class To, class From>
To fromBits(From bits) {
    static_assert(sizeof(To) == sizeof(From));
    To v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

ControlSet controlsOf(const uint32_t (&c)[4]) {
    return {fromBits<float>(c[0]), fromBits<float>(c[1]), fromBits<float>(c[2]), fromBits<float>(c[3])};
}

GainState gainOf(const uint64_t (&g)[7]) {
    GainState s;
    double* fields = &s.pointNew;
    for (int i = 0; i < 7; ++i) fields[i] = fromBits<double>(g[i]);
    return s;
}

void expectGain(const GainState& actual, const uint64_t (&expected)[7], const char* name) {
    const double* fields = &actual.pointNew;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(bitsOf(fields[i]), expected[i]) << name << " field " << i;
}

template <class Sample, class OutBits>
void checkStereo(LoopForm form, const StereoGolden<OutBits>& g, const char* name) {
    StereoState st{gainOf(g.gain), g.noiseL, g.noiseR};
    Sample l[kMaxFrames], r[kMaxFrames], ol[kMaxFrames], orr[kMaxFrames];
    for (int i = 0; i < g.frames; ++i) {
        l[i] = static_cast<Sample>(fromBits<float>(g.left[i]));
        r[i] = static_cast<Sample>(fromBits<float>(g.right[i]));
    }
    const Sample* in[2] = {l, r};
    Sample* out[2] = {ol, orr};
    processStereoBlockOn(form, st, g.rate, controlsOf(g.controls), in, out, g.frames);
    for (int i = 0; i < g.frames; ++i) {
        EXPECT_EQ(bitsOf(ol[i]), g.outL[i]) << name << " left frame " << i;
        EXPECT_EQ(bitsOf(orr[i]), g.outR[i]) << name << " right frame " << i;
    }
    expectGain(st.gain, g.finalGain, name);
    EXPECT_EQ(st.noiseL, g.finalL) << name;
    EXPECT_EQ(st.noiseR, g.finalR) << name;
}

void checkMono(LoopForm form, const MonoGolden& g, const char* name) {
    MonoState st{gainOf(g.gain), g.noise};
    float in[kMaxFrames], out[kMaxFrames];
    for (int i = 0; i < g.frames; ++i) in[i] = fromBits<float>(g.input[i]);
    processMonoBlockOn(form, st, g.rate, controlsOf(g.controls), in, out, static_cast<uint32_t>(g.frames), 1);
    for (int i = 0; i < g.frames; ++i) EXPECT_EQ(floatBits(out[i]), g.output[i]) << name << " frame " << i;
    expectGain(st.gain, g.finalGain, name);
    EXPECT_EQ(st.noise, g.finalNoise) << name;
}

class ProcessorGoldenStereo : public OnEachLoopForm {};
KORVANE_ON_EACH_LOOP_FORM(ProcessorGoldenStereo);

TEST_P(ProcessorGoldenStereo, Blocks) {
    checkStereo<float>(GetParam(), stereo32Wet, "stereo32Wet");  // closes a window on its first frame
    checkStereo<float>(GetParam(), stereo32Inverse, "stereo32Inverse");
    checkStereo<double>(GetParam(), stereo64Inverse, "stereo64Inverse");
    checkStereo<float>(GetParam(), stereo32Bypass, "stereo32Bypass");  // guard and dither on tiny inputs
}

class ProcessorGoldenMono : public OnEachLoopForm {};
KORVANE_ON_EACH_LOOP_FORM(ProcessorGoldenMono);

TEST_P(ProcessorGoldenMono, Blocks) {
    checkMono(GetParam(), monoWet, "monoWet");  // closes a window on its first frame
    checkMono(GetParam(), monoInverse, "monoInverse");
    checkMono(GetParam(), monoSilence, "monoSilence");  // every input replaced by the guard
}

// The script's pow is x86-64 glibc's. C = 0 needs pow(0.4, 4), where mingw's
// pow differs in the last bit (see block_coefficients_test.cpp), so this
// block's release speed, and with it the window sum, is glibc's alone.
#ifdef __GLIBC__
TEST_P(ProcessorGoldenStereo, BlockWithFastestRelease) { checkStereo<double>(GetParam(), stereo64Wet, "stereo64Wet"); }
#endif

}  // namespace
}  // namespace korvane
