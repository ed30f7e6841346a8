#include "method_lookup.h"

#include <AudioToolbox/AUComponent.h>
#include <AudioToolbox/AudioUnitProperties.h>

namespace {

using ausdk::AUBaseProcessLookup;

// Host's main thread (or any thread a host reads properties on).
OSStatus getProperty(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                     void* outData, UInt32* ioDataSize) {
    if (inID == kAudioUnitProperty_ParameterList && outData != nullptr && ioDataSize != nullptr && *ioDataSize != 0) {
        // The list's size as the library states it, with its checks of
        // scope and element and its locking; an empty list is 0 bytes.
        const auto getPropertyInfo = reinterpret_cast<AudioUnitGetPropertyInfoProc>(
            AUBaseProcessLookup::Lookup(kAudioUnitGetPropertyInfoSelect));
        UInt32 size = 0;
        const OSStatus result = getPropertyInfo(self, inID, inScope, inElement, &size, nullptr);
        if (result != noErr) return result;
        if (size == 0) {
            *ioDataSize = 0;
            return noErr;
        }
    }
    const auto libraryGetProperty =
        reinterpret_cast<AudioUnitGetPropertyProc>(AUBaseProcessLookup::Lookup(kAudioUnitGetPropertySelect));
    return libraryGetProperty(self, inID, inScope, inElement, outData, ioDataSize);
}

}  // namespace

AudioComponentMethod KorvaneMethodLookup::Lookup(SInt16 selector) {
    if (selector == kAudioUnitGetPropertySelect) return reinterpret_cast<AudioComponentMethod>(getProperty);
    return AUBaseProcessLookup::Lookup(selector);
}
