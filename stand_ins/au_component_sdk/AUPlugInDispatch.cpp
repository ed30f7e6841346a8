/*
 * Routes a host's calls to an audio unit: Lookup turns a selector into a plain function, and that
 * function reaches the unit through onUnit. The unit exists only between a successful Open and
 * Close, and mObject is the state the two share with the selector functions; outside that span
 * onUnit finds no unit and answers paramErr. Exceptions thrown inside a selector call come back to
 * the host as status codes. A failed first Open and every Close with a non-null self free the
 * instance, so self must not be used afterwards.
 */
#include "AUPlugInDispatch.h"

#include <memory>

namespace {

// The unit behind a plug-in interface, for a call that is not Open or Close.
template <class Call>
OSStatus onUnit(void* self, Call&& call) {
    // The cast in Of works because the interface is the first member of AUPlugInInstance, so both
    // have the same address.
    AUBase* unit = self != nullptr ? AUPlugInInstance::Of(self).mObject : nullptr;
    if (unit == nullptr) return paramErr;
    // No lock is held around the call, so a property call on the main thread and a render may be
    // inside the unit at the same moment.
    return catchingStatus([&] { return call(*unit); });
}

// Host's main thread.
OSStatus initialize(void* self) {
    return onUnit(self, [](AUBase& unit) { return unit.DoInitialize(); });
}

// Host's main thread.
OSStatus uninitialize(void* self) {
    return onUnit(self, [](AUBase& unit) {
        unit.DoCleanup();
        // Once a unit is found, only an exception from DoCleanup can make this call report an
        // error.
        return OSStatus{noErr};
    });
}

// Host's main thread; may run while audio runs.
OSStatus getPropertyInfo(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         UInt32* outDataSize, Boolean* outWritable) {
    return onUnit(self,
                  [&](AUBase& unit) { return unit.DoGetPropertyInfo(id, scope, element, outDataSize, outWritable); });
}

// Host's main thread; may run while audio runs.
OSStatus getProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* outData,
                     UInt32* ioDataSize) {
    return onUnit(self, [&](AUBase& unit) { return unit.DoGetProperty(id, scope, element, outData, ioDataSize); });
}

// Host's main thread.
OSStatus setProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                     const void* inData, UInt32 inDataSize) {
    return onUnit(self, [&](AUBase& unit) { return unit.DoSetProperty(id, scope, element, inData, inDataSize); });
}

// Any host thread, the render thread included.
OSStatus getParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                      AudioUnitParameterValue* outValue) {
    return onUnit(self, [&](AUBase& unit) { return unit.DoGetParameter(id, scope, element, outValue); });
}

// Any host thread, the render thread included.
OSStatus setParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                      AudioUnitParameterValue value, UInt32 bufferOffset) {
    return onUnit(self, [&](AUBase& unit) { return unit.SetParameter(id, scope, element, value, bufferOffset); });
}

// The render thread, before the render the events belong to.
OSStatus scheduleParameters(void* self, const AudioUnitParameterEvent* events, UInt32 count) {
    return onUnit(self, [&](AUBase& unit) { return unit.ScheduleParameter(events, count); });
}

// The render thread.
OSStatus render(void* self, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                UInt32 inOutputBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData) {
    return onUnit(self, [&](AUBase& unit) {
        return unit.DoRender(ioActionFlags, inTimeStamp, inOutputBusNumber, inNumberFrames, ioData);
    });
}

// Host's main thread, or the render thread between renders.
OSStatus reset(void* self, AudioUnitScope scope, AudioUnitElement element) {
    return onUnit(self, [&](AUBase& unit) { return unit.DoReset(scope, element); });
}

// Naming the selector's Proc type as Function makes the compiler check the function's signature
// before the cast erases it; the caller must cast back to that same type before calling.
template <class Function>
AudioComponentMethod method(Function function) {
    return reinterpret_cast<AudioComponentMethod>(function);
}

}  // namespace

OSStatus AUPlugInInstance::Open(void* self, AudioComponentInstance instance) {
    if (self == nullptr) return paramErr;
    AUPlugInInstance& plugIn = Of(self);
    const OSStatus result = catchingStatus([&]() -> OSStatus {
        if (plugIn.mObject != nullptr) return paramErr;  // opened already
        // Declared before object, so if PostConstructor throws, the unit is deleted while the lock
        // is still held.
        const ComponentInitLocker lock;
        std::unique_ptr<AUBase> object(plugIn.mConstruct(instance));
        object->PostConstructor();
        // Ownership moves last: mObject is set only for a unit whose PostConstructor has returned,
        // and a unit that failed there goes without PreDestructor.
        plugIn.mObject = object.release();
        return noErr;
    });
    // A second Open also fails, but mObject is then still set, so the open unit and its instance
    // stay alive.
    if (result != noErr && plugIn.mObject == nullptr) delete &plugIn;
    return result;
}

OSStatus AUPlugInInstance::Close(void* self) {
    if (self == nullptr) return paramErr;
    // Locals are destroyed in reverse order: the unit goes first, then the instance memory, even
    // when PreDestructor throws.
    std::unique_ptr<AUPlugInInstance> plugIn(&Of(self));
    std::unique_ptr<AUBase> object(plugIn->mObject);
    // An instance that was never opened has no unit; its memory is still freed here.
    if (object == nullptr) return noErr;
    return catchingStatus([&] {
        object->PreDestructor();
        return OSStatus{noErr};
    });
}

AudioComponentMethod AUBaseLookup::Lookup(SInt16 selector) {
    switch (selector) {
        case kAudioUnitInitializeSelect: return method<AudioUnitInitializeProc>(initialize);
        case kAudioUnitUninitializeSelect: return method<AudioUnitUninitializeProc>(uninitialize);
        case kAudioUnitGetPropertyInfoSelect: return method<AudioUnitGetPropertyInfoProc>(getPropertyInfo);
        case kAudioUnitGetPropertySelect: return method<AudioUnitGetPropertyProc>(getProperty);
        case kAudioUnitSetPropertySelect: return method<AudioUnitSetPropertyProc>(setProperty);
        case kAudioUnitGetParameterSelect: return method<AudioUnitGetParameterProc>(getParameter);
        case kAudioUnitSetParameterSelect: return method<AudioUnitSetParameterProc>(setParameter);
        case kAudioUnitScheduleParametersSelect: return method<AudioUnitScheduleParametersProc>(scheduleParameters);
        case kAudioUnitRenderSelect: return method<AudioUnitRenderProc>(render);
        case kAudioUnitResetSelect: return method<AudioUnitResetProc>(reset);
        // Null tells the host that the selector is not supported.
        default: return nullptr;
    }
}
