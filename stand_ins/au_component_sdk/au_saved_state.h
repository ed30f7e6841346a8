// The class-info state a unit hands its host: a dictionary of the state's
// version, what the unit is (type, subtype and manufacturer codes) and, as
// data, the values of its global parameters.
#pragma once

#include <AudioToolbox/AudioUnitProperties.h>
#include <CoreFoundation/CoreFoundation.h>

#include "AUScopeElement.h"

inline constexpr SInt32 kAUSavedStateVersion = 0;

// A new dictionary the caller owns: the unit's description and the values
// of the global element's parameters.
CFPropertyListRef makeSavedState(const AudioComponentDescription& description, const AUElement& globals);

// Sets the global parameters a state holds, if it is a dictionary of this
// version saved by a unit of the same type, subtype and manufacturer and its
// data is whole; otherwise kAudioUnitErr_InvalidPropertyValue, and nothing
// changes. A parameter the unit does not have is passed over.
OSStatus restoreSavedState(CFPropertyListRef state, const AudioComponentDescription& description, AUElement& globals);
