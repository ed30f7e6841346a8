// Compares processed blocks across platforms. Every build drives its plug-in
// library with the same inputs, controls, sample rates and generator seeds
// and compares the output bits with those the native x86-64 Linux build gave
// (cross_platform_cases.h). The seeds are those the first rand() draws give after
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
#include "cross_platform_run.h"
#include "vst_test_host.h"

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

using namespace vsthost;

// The library's pow at run time, as the coefficients call it.
double libraryPow(double base, double exponent) {
    volatile double opaque = exponent;
    return std::pow(base, opaque);
}

std::vector<uint64_t> powResults(const ReferenceCase& c) {
    std::vector<uint64_t> results;
    for (const PowCall& call : powCalls(c)) results.push_back(bitsOf(libraryPow(call.base, call.exponent)));
    return results;
}

uint64_t coefficientDigest(const ReferenceCase& c) {
    const korvane::BlockCoefficients k =
        korvane::computeBlockCoefficients(static_cast<double>(c.sampleRate), controlsOf(c));
    const double fields[] = {k.overallScale, k.threshold,   k.thresholdRoot, k.timeDivisor, k.attackSpeed,
                             k.windowStep,   k.windowLimit, k.releaseSpeed,  k.dryAmount};
    uint64_t h = fnv1a(kFnvStart, fields, sizeof fields);
    const int32_t flags[] = {k.windowLength, k.wetMode, k.bypassed};
    return fnv1a(h, flags, sizeof flags);
}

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
    auto floats = openSeeded(c);
    auto doubles = openSeeded(c);
    if (!floats || !doubles) return {0, 0};
    return referenceDigests(
        c, signalSeed, [&](float** in, float** out, int n) { floats->process(in, out, n); },
        [&](double** in, double** out, int n) { doubles->process(in, out, n); });
}

TEST(Reference, SeedsAreTheWindowsRuntimesFirstDraws) {
    std::srand(1);
    EXPECT_EQ(std::rand(), 41);
    EXPECT_EQ(std::rand(), 18467);
}

TEST(Reference, OutputsMatchTheLinuxBuildWhereverPowAgrees) {
    PluginLibrary::instance();
    const char* write = std::getenv("KORVANE_WRITE_REFERENCE");
    int agree = 0, powDiffers = 0;
    for (size_t i = 0; i < sizeof kReferenceCases / sizeof kReferenceCases[0]; ++i) {
        const ReferenceCase& c = kReferenceCases[i];
        const uint32_t signalSeed = referenceSignalSeed(i);
        const Digests plugin = pluginDigests(c, signalSeed);
        const Digests core = coreReferenceDigests(c, signalSeed);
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
        std::printf(
            "case %2zu: outputs %s the x86-64 Linux build's (float %s, double %s); coefficients %s; "
            "pow %s%s\n",
            i, same ? "equal" : "differ from", plugin.floatPath == want.floatPath ? "same" : "differ",
            plugin.doublePath == want.doublePath ? "same" : "differ",
            coefficients == want.coefficients ? "same" : "differ", powMismatch.empty() ? "agrees" : "differs in",
            powMismatch.c_str());
    }
    if (!write)
        std::printf("%d of %zu cases equal the x86-64 Linux build; pow differs in %d\n", agree,
                    sizeof kReferenceCases / sizeof kReferenceCases[0], powDiffers);
}

}  // namespace
