// Shows that pow is the only source of the platform differences the
// cross-platform comparison reports. This executable replaces the C library's
// pow with the x86-64 glibc results recorded in cross_platform_cases.h; the core
// linked into it must then give the x86-64 Linux output bits for every case,
// on every platform. (The plug-in library keeps its platform's pow; that it
// gives the core's bits is checked by the other suites.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "cross_platform_run.h"

namespace {
const vsthost::PowCall* activeCalls = nullptr;
const uint64_t* activeResults = nullptr;
}  // namespace

#if defined(__GLIBC__)
#define KORVANE_LIBC_NOEXCEPT noexcept
#else
#define KORVANE_LIBC_NOEXCEPT
#endif

// Only the recorded calls of the active case may reach pow.
extern "C" double pow(double base, double exponent) KORVANE_LIBC_NOEXCEPT {
    for (int i = 0; activeCalls && i < 5; ++i) {
        if (vsthost::bitsOf(activeCalls[i].base) == vsthost::bitsOf(base) &&
            vsthost::bitsOf(activeCalls[i].exponent) == vsthost::bitsOf(exponent)) {
            double result;
            std::memcpy(&result, &activeResults[i], sizeof result);
            return result;
        }
    }
    std::fprintf(stderr, "pow(%a, %a) is not a recorded call\n", base, exponent);
    std::abort();
}

namespace {

TEST(PowSubstitution, ReferencePowResultsGiveTheReferenceOutputs) {
    for (size_t i = 0; i < sizeof kReferenceCases / sizeof kReferenceCases[0]; ++i) {
        const std::array<vsthost::PowCall, 5> calls = vsthost::powCalls(kReferenceCases[i]);
        activeCalls = calls.data();
        activeResults = kReferenceResults[i].pow;
        const vsthost::Digests d = vsthost::coreReferenceDigests(kReferenceCases[i], vsthost::referenceSignalSeed(i));
        activeCalls = nullptr;
        EXPECT_EQ(d.floatPath, kReferenceResults[i].floatPath) << "case " << i;
        EXPECT_EQ(d.doublePath, kReferenceResults[i].doublePath) << "case " << i;
    }
}

}  // namespace
