// Compares processed blocks across platforms. Every build drives its plug-in
// library with the same inputs, controls, sample rates and generator seeds
// and compares the output bits with those the native x86-64 Linux build gave
// (reference_blocks.h). The seeds are those the first rand() draws give after
// srand(1) with the Windows C runtime (41, 18467); on Linux this executable
// supplies that generator as rand/srand, and the plug-in library binds to it.
//
// Only the C library's pow may differ between platforms: every other
// operation in the signal path is exactly rounded (SSE2, no contraction), and
// pow is called only in the per-call coefficients. So the test requires
// equal outputs wherever this platform's pow gives the reference pow results,
// and reports the cases where it does not.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "block_coefficients.h"
#include "controls.h"
#include "noise_source.h"
#include "reference_blocks.h"
#include "stereo_processor.h"
#include "test_host.h"
#include "test_signal.h"

#if !defined(_WIN32)
namespace {
uint32_t windowsRandState = 1;
}
// The Windows C runtime's generator: RAND_MAX 32767.
extern "C" void srand(unsigned seed) noexcept { windowsRandState = seed; }
extern "C" int rand() noexcept {
    windowsRandState = windowsRandState * 214013u + 2531011u;
    return static_cast<int>((windowsRandState >> 16) & 0x7FFFu);
}
#endif

namespace {

using vsthost::Plugin;

constexpr int kBlocks = 4;
constexpr int kFrames = 512;

uint64_t fnv1a(uint64_t h, const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
constexpr uint64_t kFnvStart = 14695981039346656037ull;

uint64_t bitsOf(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The library's pow at run time, as the coefficients call it.
double libraryPow(double base, double exponent) {
    volatile double opaque = exponent;
    return std::pow(base, opaque);
}

// The five pow calls of the coefficient step for these controls and rate.
std::vector<uint64_t> powResults(const ReferenceCase& c) {
    const double overallScale = static_cast<double>(c.sampleRate) * 2.2675736961451248e-05;
    const double a = c.controls[0], b = c.controls[1], cc = c.controls[2], d = c.controls[3];
    return {bitsOf(libraryPow(a + 0.6180339887498949, 2.0)),
            bitsOf(libraryPow(overallScale, 0.5 - (overallScale - 1.0) * 0.0375)),
            bitsOf(libraryPow((1.0 - b) * 0.4, 4.0)), bitsOf(libraryPow((1.0 - cc) * 0.4, 4.0)),
            bitsOf(libraryPow(1.0 - std::fabs(d - 0.5) * 2.0, 1.618033988749895))};
}

uint64_t coefficientDigest(const ReferenceCase& c) {
    const korvane::ControlSet controls = {c.controls[0], c.controls[1], c.controls[2], c.controls[3]};
    const korvane::BlockCoefficients k =
        korvane::computeBlockCoefficients(static_cast<double>(c.sampleRate), controls);
    const double fields[] = {k.overallScale, k.threshold,  k.thresholdRoot, k.timeDivisor,  k.attackSpeed,
                             k.windowStep,   k.windowLimit, k.releaseSpeed,  k.dryAmount};
    uint64_t h = fnv1a(kFnvStart, fields, sizeof fields);
    const int32_t flags[] = {k.windowLength, k.wetMode, k.bypassed};
    return fnv1a(h, flags, sizeof flags);
}

struct Digests {
    uint64_t floatPath, doublePath;
};

std::unique_ptr<Plugin> openSeeded(const ReferenceCase& c) {
    std::srand(1);
    auto plugin = Plugin::open();
    if (!plugin) return nullptr;
    for (int i = 0; i < 4; ++i) plugin->setParameter(i, c.controls[i]);
    plugin->dispatch(effSetSampleRate, 0, 0, nullptr, c.sampleRate);
    plugin->dispatch(effMainsChanged, 0, 1);
    return plugin;
}

// Output digests of the plug-in, one fresh instance per path.
Digests pluginDigests(const ReferenceCase& c, uint32_t signalSeed) {
    Digests d{kFnvStart, kFnvStart};
    auto floats = openSeeded(c);
    auto doubles = openSeeded(c);
    if (!floats || !doubles) return {0, 0};
    for (int block = 0; block < kBlocks; ++block) {
        std::vector<float> l = vsthost::testSignal(kFrames, signalSeed + 2 * block, c.level);
        std::vector<float> r = vsthost::testSignal(kFrames, signalSeed + 2 * block + 1, c.level);
        std::vector<float> outL(kFrames), outR(kFrames);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {outL.data(), outR.data()};
        floats->process(in, out, kFrames);
        d.floatPath = fnv1a(fnv1a(d.floatPath, outL.data(), kFrames * 4), outR.data(), kFrames * 4);
        std::vector<double> dl(l.begin(), l.end()), dr(r.begin(), r.end()), doutL(kFrames), doutR(kFrames);
        double* din[2] = {dl.data(), dr.data()};
        double* dout[2] = {doutL.data(), doutR.data()};
        doubles->process(din, dout, kFrames);
        d.doublePath = fnv1a(fnv1a(d.doublePath, doutL.data(), kFrames * 8), doutR.data(), kFrames * 8);
    }
    return d;
}

// The same from the core with the seeds the instance should have drawn.
Digests coreDigests(const ReferenceCase& c, uint32_t signalSeed) {
    Digests d{kFnvStart, kFnvStart};
    korvane::StereoState floats{}, doubles{};
    floats.noiseL = doubles.noiseL = 0u - 41u;
    floats.noiseR = doubles.noiseR = 0u - 18467u;
    const korvane::ControlSet controls = {c.controls[0], c.controls[1], c.controls[2], c.controls[3]};
    const double rate = static_cast<double>(c.sampleRate);
    for (int block = 0; block < kBlocks; ++block) {
        std::vector<float> l = vsthost::testSignal(kFrames, signalSeed + 2 * block, c.level);
        std::vector<float> r = vsthost::testSignal(kFrames, signalSeed + 2 * block + 1, c.level);
        std::vector<float> outL(kFrames), outR(kFrames);
        const float* in[2] = {l.data(), r.data()};
        float* out[2] = {outL.data(), outR.data()};
        korvane::processStereoBlock(floats, rate, controls, in, out, kFrames);
        d.floatPath = fnv1a(fnv1a(d.floatPath, outL.data(), kFrames * 4), outR.data(), kFrames * 4);
        std::vector<double> dl(l.begin(), l.end()), dr(r.begin(), r.end()), doutL(kFrames), doutR(kFrames);
        const double* din[2] = {dl.data(), dr.data()};
        double* dout[2] = {doutL.data(), doutR.data()};
        korvane::processStereoBlock(doubles, rate, controls, din, dout, kFrames);
        d.doublePath = fnv1a(fnv1a(d.doublePath, doutL.data(), kFrames * 8), doutR.data(), kFrames * 8);
    }
    return d;
}

TEST(Reference, SeedsAreTheWindowsRuntimesFirstDraws) {
    std::srand(1);
    EXPECT_EQ(std::rand(), 41);
    EXPECT_EQ(std::rand(), 18467);
}

TEST(Reference, OutputsMatchTheLinuxBuildWhereverPowAgrees) {
    vsthost::PluginLibrary::instance();
    const char* write = std::getenv("KORVANE_WRITE_REFERENCE");
    int agree = 0, powDiffers = 0;
    for (size_t i = 0; i < sizeof kReferenceCases / sizeof kReferenceCases[0]; ++i) {
        const ReferenceCase& c = kReferenceCases[i];
        const uint32_t signalSeed = 1000 + 10 * static_cast<uint32_t>(i);
        const Digests plugin = pluginDigests(c, signalSeed);
        const Digests core = coreDigests(c, signalSeed);
        // The library's output is the core's, with the seeds named above.
        EXPECT_EQ(plugin.floatPath, core.floatPath) << "case " << i;
        EXPECT_EQ(plugin.doublePath, core.doublePath) << "case " << i;
        const std::vector<uint64_t> pows = powResults(c);
        const uint64_t coefficients = coefficientDigest(c);
        if (write) {
            std::printf("    {%#" PRIx64 "u, %#" PRIx64 "u, %#" PRIx64 "u, {", plugin.floatPath, plugin.doublePath,
                        coefficients);
            for (uint64_t p : pows) std::printf("%#" PRIx64 "u, ", p);
            std::printf("}},\n");
            continue;
        }
        const ReferenceResult& want = kReferenceResults[i];
        std::string powMismatch;
        for (size_t p = 0; p < pows.size(); ++p)
            if (pows[p] != want.pow[p])
                powMismatch += " #" + std::to_string(p) + " by " +
                               std::to_string(static_cast<int64_t>(pows[p] - want.pow[p])) + " ulp";
        const bool same = plugin.floatPath == want.floatPath && plugin.doublePath == want.doublePath;
        if (powMismatch.empty()) {
            EXPECT_EQ(coefficients, want.coefficients) << "case " << i;
            EXPECT_TRUE(same) << "case " << i << ": pow agrees with the reference, outputs do not";
        } else {
            ++powDiffers;
        }
        agree += same ? 1 : 0;
        std::printf("case %2zu: outputs %s the x86-64 Linux build's (float %s, double %s); coefficients %s; "
                    "pow %s%s\n",
                    i, same ? "equal" : "differ from", plugin.floatPath == want.floatPath ? "same" : "differ",
                    plugin.doublePath == want.doublePath ? "same" : "differ",
                    coefficients == want.coefficients ? "same" : "differ",
                    powMismatch.empty() ? "agrees" : "differs in", powMismatch.c_str());
    }
    if (!write)
        std::printf("%d of %zu cases equal the x86-64 Linux build; pow differs in %d\n", agree,
                    sizeof kReferenceCases / sizeof kReferenceCases[0], powDiffers);
}

}  // namespace
