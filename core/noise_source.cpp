/*
 * Seeds generators through rand(), so seeds depend on srand() and earlier draws.
 */
#include "noise_source.h"

#include <cstdlib>

namespace korvane {

void seedNoise(NoiseState& s) {
    seedNoise(s, [] { return std::rand(); });
}

}  // namespace korvane
