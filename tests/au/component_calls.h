// The Component Manager way into a unit: every call a parameter block
// through the component's entry function, as KorvaneMonoEntry takes it.
#pragma once

#include <functional>
#include <initializer_list>

#include "unit_calls.h"

namespace au_test {

using Entry = std::function<ComponentResult(ComponentParameters*, void*)>;

// The instance is one of a component registered with the description and
// factory, as the system registers a component that has both ways in.
class ComponentCalls final : public UnitCalls {
public:
    ComponentCalls(Entry entry, AudioComponentFactoryFunction factory, const AudioComponentDescription& description);
    ~ComponentCalls() override;

    // One call: the selector and its arguments, in the order of the call's
    // declaration, as the block's params; paramSize counts them.
    ComponentResult call(SInt16 what, std::initializer_list<intptr_t> args);

    OSStatus open() override;
    OSStatus close() override;
    bool isOpen() const override { return mInstance.storage() != nullptr; }
    void* unitObject() const override { return mInstance.storage(); }

    OSStatus initialize() override { return call(kAudioUnitInitializeSelect, {}); }
    OSStatus uninitialize() override { return call(kAudioUnitUninitializeSelect, {}); }
    OSStatus reset(AudioUnitScope scope, AudioUnitElement element) override;
    OSStatus getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32* size,
                             Boolean* writable) override;
    OSStatus getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                         UInt32* size) override;
    OSStatus setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                         UInt32 size) override;
    OSStatus getParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue* value) override;
    OSStatus setParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue value, UInt32 bufferOffset) override;
    OSStatus scheduleParameters(const AudioUnitParameterEvent* events, UInt32 count) override;
    OSStatus render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                    AudioBufferList* data) override;

private:
    Entry mEntry;
    SystemInstance mInstance;
};

// KorvaneMonoEntry as linked into the test program.
Entry korvaneMonoEntry();

}  // namespace au_test
