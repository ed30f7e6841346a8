#include <AudioToolbox/AUComponent.h>

#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "component_registry.h"

namespace {

// Registrations last as long as the process, as the system's do.
struct Registry {
    std::mutex lock;
    std::vector<std::unique_ptr<OpaqueAudioComponent>> components;
};

Registry& registry() {
    static auto* const instance = new Registry;
    return *instance;
}

bool matches(const AudioComponentDescription& have, const AudioComponentDescription& wanted) {
    return (wanted.componentType == 0 || wanted.componentType == have.componentType) &&
           (wanted.componentSubType == 0 || wanted.componentSubType == have.componentSubType) &&
           (wanted.componentManufacturer == 0 || wanted.componentManufacturer == have.componentManufacturer);
}

template <class Method>
Method lookup(AudioUnit unit, SInt16 selector) {
    if (unit == nullptr || unit->plugIn == nullptr) return nullptr;
    return reinterpret_cast<Method>(unit->plugIn->Lookup(selector));
}

}  // namespace

extern "C" {

AudioComponent AudioComponentRegister(const AudioComponentDescription* inDesc, CFStringRef inName, UInt32 inVersion,
                                      AudioComponentFactoryFunction inFactory) {
    if (inDesc == nullptr || inFactory == nullptr) return nullptr;
    Registry& r = registry();
    const std::lock_guard<std::mutex> held(r.lock);
    r.components.push_back(std::make_unique<OpaqueAudioComponent>(OpaqueAudioComponent{
        *inDesc, inName ? static_cast<CFStringRef>(CFRetain(inName)) : nullptr, inVersion, inFactory}));
    return r.components.back().get();
}

AudioComponent AudioComponentFindNext(AudioComponent inComponent, const AudioComponentDescription* inDesc) {
    if (inDesc == nullptr) return nullptr;
    Registry& r = registry();
    const std::lock_guard<std::mutex> held(r.lock);
    bool after = inComponent == nullptr;
    for (const auto& component : r.components) {
        if (after && matches(component->description, *inDesc)) return component.get();
        if (component.get() == inComponent) after = true;
    }
    return nullptr;
}

OSStatus AudioComponentGetDescription(AudioComponent inComponent, AudioComponentDescription* outDesc) {
    if (inComponent == nullptr || outDesc == nullptr) return kAudio_ParamError;
    *outDesc = inComponent->description;
    return noErr;
}

OSStatus AudioComponentGetVersion(AudioComponent inComponent, UInt32* outVersion) {
    if (inComponent == nullptr || outVersion == nullptr) return kAudio_ParamError;
    *outVersion = inComponent->version;
    return noErr;
}

OSStatus AudioComponentInstanceNew(AudioComponent inComponent, AudioComponentInstance* outInstance) {
    if (inComponent == nullptr || outInstance == nullptr) return kAudio_ParamError;
    std::unique_ptr<ComponentInstanceRecord> instance(new (std::nothrow)
                                                          ComponentInstanceRecord{inComponent, nullptr, nullptr});
    if (instance == nullptr) return kAudio_MemFullError;
    instance->plugIn = inComponent->factory(&inComponent->description);
    if (instance->plugIn == nullptr) return kAudio_MemFullError;
    // A plug-in whose Open fails has freed itself; there is nothing to close.
    const OSStatus opened = instance->plugIn->Open(instance->plugIn, instance.get());
    if (opened != noErr) return opened;
    *outInstance = instance.release();
    return noErr;
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance inInstance) {
    if (inInstance == nullptr) return kAudio_ParamError;
    const std::unique_ptr<ComponentInstanceRecord> instance(inInstance);
    return instance->plugIn->Close(instance->plugIn);
}

AudioComponent AudioComponentInstanceGetComponent(AudioComponentInstance inInstance) {
    return inInstance != nullptr ? inInstance->component : nullptr;
}

OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize) {
    const auto method = lookup<AudioUnitGetPropertyProc>(inUnit, kAudioUnitGetPropertySelect);
    return method ? method(inUnit->plugIn, inID, inScope, inElement, outData, ioDataSize) : kAudio_UnimplementedError;
}

OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                         UInt32 inOutputBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData) {
    const auto method = lookup<AudioUnitRenderProc>(inUnit, kAudioUnitRenderSelect);
    return method ? method(inUnit->plugIn, ioActionFlags, inTimeStamp, inOutputBusNumber, inNumberFrames, ioData)
                  : kAudio_UnimplementedError;
}

}  // extern "C"
