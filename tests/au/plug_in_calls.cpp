/*
 * Drives a plug-in through the interface its factory function returns. open() makes the plug-in,
 * attaches it to mInstance and calls its Open; close() undoes this, and the destructor calls
 * close() if the unit is still open. The unit calls in between go through invoke, which finds the
 * function by selector with lookup() and passes it mPlugIn. Without a plug-in, lookup() gives
 * null, so such a call returns kNoSuchSelector (-4).
 */
#include "factory_function.h"
#include "unit_calls.h"

namespace au_test {

PlugInCalls::PlugInCalls(AudioComponentFactoryFunction factory, const AudioComponentDescription& description)
    : mFactory(factory), mInstance(description, factory) {}

PlugInCalls::~PlugInCalls() {
    if (mOpen) close();
}

AudioComponentMethod PlugInCalls::lookup(SInt16 selector) const {
    return mPlugIn != nullptr ? mPlugIn->Lookup(selector) : nullptr;
}

OSStatus PlugInCalls::open() {
    // A second open would overwrite mPlugIn and lose the plug-in that still has to be closed.
    if (mOpen) return paramErr;
    const AudioComponentDescription description = mInstance.description();
    mPlugIn = mFactory(&description);
    // Nothing is attached yet and mOpen is still false, so open() can be tried again.
    if (mPlugIn == nullptr) return memFullErr;
    // Attached before Open runs, because Open is handed this instance's handle.
    mInstance.attach(mPlugIn);
    const OSStatus result = mPlugIn->Open(mPlugIn, mInstance.handle());
    // A plug-in whose Open fails has freed itself.
    if (result != noErr) {
        // Cleared so that neither lookup() nor a later close() can reach the freed plug-in.
        mPlugIn = nullptr;
        mInstance.attach(nullptr);
    }
    mOpen = result == noErr;
    return result;
}

OSStatus PlugInCalls::close() {
    if (!mOpen) return paramErr;
    // The status is kept while the state is cleared: even if Close reports an error, the plug-in
    // is not used again and a second close() gets paramErr.
    const OSStatus result = mPlugIn->Close(mPlugIn);
    mPlugIn = nullptr;
    mInstance.attach(nullptr);
    mOpen = false;
    return result;
}

OSStatus PlugInCalls::initialize() { return invoke<AudioUnitInitializeProc>(kAudioUnitInitializeSelect); }

OSStatus PlugInCalls::uninitialize() { return invoke<AudioUnitUninitializeProc>(kAudioUnitUninitializeSelect); }

OSStatus PlugInCalls::reset(AudioUnitScope scope, AudioUnitElement element) {
    return invoke<AudioUnitResetProc>(kAudioUnitResetSelect, scope, element);
}

OSStatus PlugInCalls::getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                      UInt32* size, Boolean* writable) {
    return invoke<AudioUnitGetPropertyInfoProc>(kAudioUnitGetPropertyInfoSelect, id, scope, element, size, writable);
}

OSStatus PlugInCalls::getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                                  UInt32* size) {
    // The selector and the Proc type must change together: invoke casts what lookup() returns, so
    // the compiler cannot notice a mismatched pair.
    return invoke<AudioUnitGetPropertyProc>(kAudioUnitGetPropertySelect, id, scope, element, data, size);
}

OSStatus PlugInCalls::setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                  const void* data, UInt32 size) {
    return invoke<AudioUnitSetPropertyProc>(kAudioUnitSetPropertySelect, id, scope, element, data, size);
}

OSStatus PlugInCalls::getParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                   AudioUnitParameterValue* value) {
    return invoke<AudioUnitGetParameterProc>(kAudioUnitGetParameterSelect, id, scope, element, value);
}

OSStatus PlugInCalls::setParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                   AudioUnitParameterValue value, UInt32 bufferOffset) {
    return invoke<AudioUnitSetParameterProc>(kAudioUnitSetParameterSelect, id, scope, element, value, bufferOffset);
}

OSStatus PlugInCalls::scheduleParameters(const AudioUnitParameterEvent* events, UInt32 count) {
    return invoke<AudioUnitScheduleParametersProc>(kAudioUnitScheduleParametersSelect, events, count);
}

OSStatus PlugInCalls::render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, UInt32 bus,
                             UInt32 frames, AudioBufferList* data) {
    return invoke<AudioUnitRenderProc>(kAudioUnitRenderSelect, flags, timeStamp, bus, frames, data);
}

std::unique_ptr<UnitCalls> korvaneMonoFactoryCalls(const AudioComponentDescription& description) {
    // The factory is only stored here; no plug-in exists until the caller's open().
    return std::make_unique<PlugInCalls>(KorvaneMonoFactory, description);
}

}  // namespace au_test
