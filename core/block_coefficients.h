// Values derived once per processing call from the sample rate and the
// controls; they stay fixed for every frame of that call.
#pragma once

#include <cstdint>

#include "controls.h"

namespace korvane {

struct BlockCoefficients {
    double overallScale;   // sample rate relative to 44100 Hz
    double threshold;      // level reference derived from A
    double thresholdRoot;  // sqrt(threshold), scales the detector ceiling
    double timeDivisor;    // sample-rate correction of both envelope speeds
    double attackSpeed;    // share of a window per frame, derived from B
    int32_t windowLength;  // frames per averaging window, 1 to 999999
    double windowStep;     // advance of the window position per frame
    double windowLimit;    // position beyond which a window closes
    double releaseSpeed;   // linear fall of the envelope per frame, from C
    double dryAmount;      // weight of the dry input, 0 to 1, from D
    bool wetMode;          // D > 0.499999: gain reduces; otherwise it divides
    bool bypassed;         // threshold above 4.236: gain computer and shaper skipped
};

// Pure; cannot fail. The arithmetic order is part of the sound: every build
// must give the same bits, so nothing here may be reassociated.
BlockCoefficients computeBlockCoefficients(double sampleRate, const ControlSet& controls);

}  // namespace korvane
