// The class-info state a unit hands its host: what the unit is, and the
// values of its global parameters in ID order.
#pragma once

#include <vector>

#include "audio_unit_types.h"
#include "cf_string.h"

class AUSavedState final : public CFObject {
public:
    static constexpr UInt32 kCurrentVersion = 0;

    UInt32 version = kCurrentVersion;
    AudioComponentDescription description{};
    std::vector<AudioUnitParameterValue> globalParameters;
};
