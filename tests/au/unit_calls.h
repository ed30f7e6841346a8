// One way into a unit: the calls a host makes on it, each reaching the
// function behind its selector. Two ways exist: the plug-in interface a
// factory function returns (every build), and the component entry of the
// Component Manager era build.
#pragma once

#include <memory>

#include "class_library_under_test.h"

namespace au_test {

class UnitCalls {
public:
    virtual ~UnitCalls() = default;

    virtual OSStatus open() = 0;
    // Only after a successful open; afterwards the unit is gone.
    virtual OSStatus close() = 0;
    virtual bool isOpen() const = 0;
    // The unit object, for checks of its inner state; null when not open.
    virtual void* unitObject() const = 0;

    virtual OSStatus initialize() = 0;
    virtual OSStatus uninitialize() = 0;
    virtual OSStatus reset(AudioUnitScope scope, AudioUnitElement element) = 0;
    virtual OSStatus getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     UInt32* size, Boolean* writable) = 0;
    virtual OSStatus getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                                 UInt32* size) = 0;
    virtual OSStatus setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* data, UInt32 size) = 0;
    virtual OSStatus getParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue* value) = 0;
    virtual OSStatus setParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue value, UInt32 bufferOffset) = 0;
    virtual OSStatus scheduleParameters(const AudioUnitParameterEvent* events, UInt32 count) = 0;
    virtual OSStatus render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, UInt32 bus,
                            UInt32 frames, AudioBufferList* data) = 0;
};

// The status a host gets for a selector the unit's Lookup does not know.
inline constexpr OSStatus kNoSuchSelector = -4;  // the platform's "unimplemented"

// Through the plug-in interface: factory, then Open with an instance the
// host made as the system does, then Lookup for every call.
class PlugInCalls final : public UnitCalls {
public:
    PlugInCalls(AudioComponentFactoryFunction factory, const AudioComponentDescription& description);
    ~PlugInCalls() override;

    AudioComponentPlugInInterface* plugIn() const { return mPlugIn; }
    // The system's handle of the instance, as another unit or a host names it.
    AudioComponentInstance instance() { return mInstance.handle(); }
    // The function behind a selector, or null.
    AudioComponentMethod lookup(SInt16 selector) const;

    OSStatus open() override;
    OSStatus close() override;
    bool isOpen() const override { return mOpen; }
    void* unitObject() const override { return mOpen ? unitBehind(mPlugIn) : nullptr; }

    OSStatus initialize() override;
    OSStatus uninitialize() override;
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
    template <class Method, class... Args>
    OSStatus invoke(SInt16 selector, Args... args) {
        const auto method = reinterpret_cast<Method>(lookup(selector));
        return method ? method(mPlugIn, args...) : kNoSuchSelector;
    }

    AudioComponentFactoryFunction mFactory;
    SystemInstance mInstance;
    AudioComponentPlugInInterface* mPlugIn = nullptr;
    bool mOpen = false;
};

// KorvaneMonoFactory, as linked into the test program.
std::unique_ptr<UnitCalls> korvaneMonoFactoryCalls(const AudioComponentDescription& description);

}  // namespace au_test
