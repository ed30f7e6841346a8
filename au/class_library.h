// The Audio Unit class library the shell is built on, and the few places
// where its two generations differ; the shell's sources are the same for
// both. KORVANE_AU_AUSDK selects the current library (namespace ausdk, the
// factory path only); without it, the Component Manager era one (our stand-in
// in stand_ins/au_component_sdk/, with the component entry as well).
#pragma once

#if defined(KORVANE_AU_AUSDK)

#include <AudioUnitSDK/AUEffectBase.h>
#include <AudioUnitSDK/AUPlugInDispatch.h>

#include <memory>

#include "method_lookup.h"

using ausdk::AUEffectBase;
using ausdk::AUKernelBase;

using AUResult = OSStatus;
// What NewKernel returns: the base takes ownership.
using AUKernelHandle = std::unique_ptr<AUKernelBase>;
// The owning unit as AUKernelBase's constructor takes it.
inline AUEffectBase& asKernelUnit(AUEffectBase& unit) { return unit; }

// The plug-in interface for a unit class: the library's methods with the
// Process selector too, and the shell's answer to an empty parameter list.
template <class Unit>
using AUPlugInFactory = ausdk::APFactory<KorvaneMethodLookup, Unit>;

// The unit's version lives in the bundle's registration only.
#define KORVANE_AU_VERSION_OVERRIDE(version)

// Every kernel gets a non-interleaved buffer of its own: stride 1.
// clang-format off
#define KORVANE_AU_PROCESS_PARAMETERS \
    const Float32* inSourceP, Float32* inDestP, UInt32 inFramesToProcess, [[maybe_unused]] bool& ioSilence
// clang-format on
#define KORVANE_AU_PROCESS_STRIDE 1u

#else

#include "AUEffectBase.h"
#include "AUPlugInDispatch.h"

using AUResult = ComponentResult;
using AUKernelHandle = AUKernelBase*;
inline AUEffectBase* asKernelUnit(AUEffectBase& unit) { return &unit; }

template <class Unit>
using AUPlugInFactory = AUBaseFactory<Unit>;

#define KORVANE_AU_VERSION_OVERRIDE(version) \
    AUResult Version() override { return version; }

// A kernel is told the distance in samples between its channel's frames.
// clang-format off
#define KORVANE_AU_PROCESS_PARAMETERS \
    const Float32* inSourceP, Float32* inDestP, UInt32 inFramesToProcess, UInt32 inNumChannels, \
    [[maybe_unused]] bool& ioSilence
// clang-format on
#define KORVANE_AU_PROCESS_STRIDE inNumChannels

#endif
