#include "korvane_mono.h"

#include <cmath>

#include "class_info_data.h"
#include "controls.h"

namespace {

// The parameter names as the platform's constant strings, which it wants
// made from literals: kParameterAName, kParameterBName, ... one per row of
// the control table, named after the row's field, and listed in ID order.
#define KORVANE_PARAMETER_NAME(index, field, name, ...) const CFStringRef kParameter##field##Name = CFSTR(name);
KORVANE_CONTROL_TABLE(KORVANE_PARAMETER_NAME)
#undef KORVANE_PARAMETER_NAME

#define KORVANE_PARAMETER_NAME_ENTRY(index, field, ...) kParameter##field##Name,
const CFStringRef kParameterNames[] = {KORVANE_CONTROL_TABLE(KORVANE_PARAMETER_NAME_ENTRY)};
#undef KORVANE_PARAMETER_NAME_ENTRY

}  // namespace

KorvaneMono::KorvaneMono(AudioUnit component) : AUEffectBase(component, true) {
    CreateElements();
    Globals()->UseIndexedParameters(korvane::kNumControls);
    for (const korvane::ControlInfo& control : korvane::kControls)
        SetParameter(static_cast<AudioUnitParameterID>(control.index), control.defaultValue);
}

KorvaneMono::~KorvaneMono() = default;

AUResult KorvaneMono::Initialize() {
    const AUResult result = AUEffectBase::Initialize();
    if (result == noErr) Reset(kAudioUnitScope_Global, 0);
    return result;
}

bool KorvaneMono::ValidFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                              const AudioStreamBasicDescription& inNewFormat) {
    return std::isfinite(inNewFormat.mSampleRate) && inNewFormat.mSampleRate > 0.0 &&
           AUEffectBase::ValidFormat(inScope, inElement, inNewFormat);
}

AUResult KorvaneMono::RestoreState(CFPropertyListRef inData) {
    if (!classInfoDataIsWhole(inData)) return kAudioUnitErr_InvalidPropertyValue;
    return AUEffectBase::RestoreState(inData);
}

AUResult KorvaneMono::GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                       AudioUnitParameterInfo& outParameterInfo) {
    outParameterInfo.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
    if (inScope != kAudioUnitScope_Global || !korvane::isControlIndex(inParameterID))
        return kAudioUnitErr_InvalidParameter;
    const korvane::ControlInfo& control = korvane::kControls[inParameterID];
    const CFStringRef name = kParameterNames[inParameterID];
    outParameterInfo.cfNameString = name;
    outParameterInfo.flags |= kAudioUnitParameterFlag_HasCFNameString;
    // Only the name field: unitName and clumpID follow it and stay untouched.
    CFStringGetCString(name, outParameterInfo.name, sizeof outParameterInfo.name, kCFStringEncodingUTF8);
    outParameterInfo.unit = kAudioUnitParameterUnit_Generic;
    outParameterInfo.minValue = control.minValue;
    outParameterInfo.maxValue = control.maxValue;
    outParameterInfo.defaultValue = control.defaultValue;
    return noErr;
}

AUResult KorvaneMono::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*) {
    return kAudioUnitErr_InvalidProperty;
}

// No latency and no tail: 0 seconds whatever the sample rate (0 samples
// times the length of one would be NaN at a rate of 0 or infinity).
Float64 KorvaneMono::GetLatency() { return 0.0; }

Float64 KorvaneMono::GetTailTime() { return 0.0; }

AUKernelHandle KorvaneMono::NewKernel() { return AUKernelHandle(new KorvaneMonoKernel(*this)); }
