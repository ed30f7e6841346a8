#include "korvane_mono.h"

#include "controls.h"

namespace {

constexpr bool sameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The platform wants constant strings made from literals; the checks keep
// them equal to the control table's names.
static_assert(sameText(korvane::kControls[0].name, "Thresh"), "name of parameter 0");
static_assert(sameText(korvane::kControls[1].name, "Attack"), "name of parameter 1");
static_assert(sameText(korvane::kControls[2].name, "Release"), "name of parameter 2");
static_assert(sameText(korvane::kControls[3].name, "Inv/Wet"), "name of parameter 3");
static_assert(korvane::kNumControls == 4, "one name constant per control");

const CFStringRef kParameterAName = CFSTR("Thresh");
const CFStringRef kParameterBName = CFSTR("Attack");
const CFStringRef kParameterCName = CFSTR("Release");
const CFStringRef kParameterDName = CFSTR("Inv/Wet");

CFStringRef parameterName(AudioUnitParameterID id) {
    switch (id) {
        case 0: return kParameterAName;
        case 1: return kParameterBName;
        case 2: return kParameterCName;
        default: return kParameterDName;
    }
}

}  // namespace

KorvaneMono::KorvaneMono(AudioUnit component) : AUEffectBase(component, true) {
    CreateElements();
    Globals()->UseIndexedParameters(korvane::kNumControls);
    for (const korvane::ControlInfo& control : korvane::kControls)
        SetParameter(static_cast<AudioUnitParameterID>(control.index), control.defaultValue);
}

KorvaneMono::~KorvaneMono() = default;

ComponentResult KorvaneMono::Initialize() {
    const ComponentResult result = AUEffectBase::Initialize();
    if (result == noErr) Reset(kAudioUnitScope_Global, 0);
    return result;
}

ComponentResult KorvaneMono::GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement, UInt32& outDataSize, Boolean& outWritable) {
    return AUEffectBase::GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
}

ComponentResult KorvaneMono::GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                         void* outData) {
    return AUEffectBase::GetProperty(inID, inScope, inElement, outData);
}

ComponentResult KorvaneMono::GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                              AudioUnitParameterInfo& outParameterInfo) {
    outParameterInfo.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
    if (inScope != kAudioUnitScope_Global || !korvane::isControlIndex(inParameterID))
        return kAudioUnitErr_InvalidParameter;
    const korvane::ControlInfo& control = korvane::kControls[inParameterID];
    const CFStringRef name = parameterName(inParameterID);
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

ComponentResult KorvaneMono::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*) {
    return kAudioUnitErr_InvalidProperty;
}

// No latency and no tail: 0 seconds whatever the sample rate (0 samples
// times the length of one would be NaN at a rate of 0 or infinity).
Float64 KorvaneMono::GetLatency() { return 0.0; }

Float64 KorvaneMono::GetTailTime() { return 0.0; }

AUKernelBase* KorvaneMono::NewKernel() { return new KorvaneMonoKernel(this); }
