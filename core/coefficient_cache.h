// An instance's coefficients, kept from one processing call to the next:
// the same sample rate and control values always give the same
// coefficients, so a call whose rate and controls have the bits of the
// previous call's takes the kept set, and any other call works them out
// again. Each processor state holds its own, so no two instances share one.
#pragma once

#include <cstdint>
#include <cstring>

#include "block_coefficients.h"
#include "controls.h"

namespace korvane {

struct CoefficientCache {
    BlockCoefficients coefficients{};
    double sampleRate = 0.0;
    ControlSet controls{};
    bool filled = false;  // nothing kept yet: the first call works them out
};

// Audio thread, with the floating-point state set (FloatingPointGuard): the
// coefficients of this rate and these controls. Compared as bits, so that a
// NaN control matches itself and 0 and -0 count as different values.
inline const BlockCoefficients& cachedBlockCoefficients(CoefficientCache& cache, double sampleRate,
                                                        const ControlSet& controls) {
    if (!cache.filled || std::memcmp(&cache.sampleRate, &sampleRate, sizeof sampleRate) != 0 ||
        std::memcmp(&cache.controls, &controls, sizeof controls) != 0) {
        cache.coefficients = computeBlockCoefficients(sampleRate, controls);
        cache.sampleRate = sampleRate;
        cache.controls = controls;
        cache.filled = true;
    }
    return cache.coefficients;
}

}  // namespace korvane
