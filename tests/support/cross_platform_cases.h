// Cases for the cross-platform comparison and what the native x86-64 Linux
// build (gcc, glibc) gave for them: FNV-1a digests of the float-path and
// double-path outputs, a digest of the block coefficients, and the bits of
// the five pow results of the coefficient step. Regenerate with
// KORVANE_WRITE_REFERENCE=1 vst_reference_tests on that build.
#pragma once

#include <cstdint>

struct ReferenceCase {
    float controls[4];
    float sampleRate;
    float level;
};

struct ReferenceResult {
    uint64_t floatPath, doublePath, coefficients;
    uint64_t pow[5];
};

inline constexpr ReferenceCase kReferenceCases[] = {
    {{1.0f, 0.382f, 0.618f, 1.0f}, 44100.0f, 0.5f},
    {{0.3f, 0.382f, 0.618f, 1.0f}, 44100.0f, 0.8f},
    {{0.5f, 0.1f, 0.9f, 0.2f}, 48000.0f, 0.6f},
    {{0.0f, 1.0f, 0.0f, 0.5f}, 96000.0f, 2.0f},
    {{0.2f, 0.0f, 1.0f, 0.75f}, 22050.0f, 0.1f},
    {{0.77f, 0.61f, 0.13f, 0.93f}, 88200.0f, 1.2f},
    {{0.123f, 0.456f, 0.789f, 0.321f}, 192000.0f, 0.9f},
    {{0.05f, 0.95f, 0.35f, 0.65f}, 32000.0f, 0.3f},
    {{0.6f, 0.25f, 0.75f, 0.51f}, 44056.0f, 1.5f},
    {{0.42f, 0.73f, 0.27f, 0.0f}, 176400.0f, 0.7f},
    {{0.91f, 0.07f, 0.58f, 0.87f}, 11025.0f, 0.4f},
    {{0.33f, 0.67f, 0.99f, 0.11f}, 64000.0f, 1.0f},
    // D = 0.443: the dry-amount pow is 1 ulp apart between glibc x86-64 and
    // glibc i686 / both mingw runtimes, so these show a pow difference that
    // reaches the output.
    {{0.3f, 0.5f, 0.5f, 0.443f}, 44100.0f, 0.8f},
    {{0.6f, 0.2f, 0.8f, 0.443f}, 48000.0f, 1.3f},
};

inline constexpr ReferenceResult kReferenceResults[] = {
#include "cross_platform_cases.inc"
};
