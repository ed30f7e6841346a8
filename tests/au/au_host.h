// A small host for the tests: opens a component through an entry function,
// builds the parameter blocks of its calls, supplies input through a render
// callback and collects the output, as an audio-unit host does.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

#include "AUEffectBase.h"

namespace au_test {

using Entry = std::function<ComponentResult(ComponentParameters*, void*)>;
using Channels = std::vector<std::vector<float>>;

inline constexpr AudioComponentDescription kKorvaneDescription = {fourCharCode("aufx"), fourCharCode("Krvm"),
                                                                  fourCharCode("Msgt"), 0, 0};

// Room for an AudioBufferList of any number of buffers.
class BufferListStorage {
public:
    explicit BufferListStorage(UInt32 buffers);
    AudioBufferList* list() { return mList; }

private:
    std::vector<std::max_align_t> mStorage;
    AudioBufferList* mList;
};

struct RenderOptions {
    bool interleaved = false;          // must match the format set with setFormats
    bool hostOutputBuffers = true;     // otherwise null pointers: the unit chooses
    bool inputSilent = false;          // the callback marks its input silent
    bool inputFromHostMemory = false;  // the callback points the input at host memory
};

struct RenderResult {
    ComponentResult status = noErr;
    AudioUnitRenderActionFlags flags = 0;
    Channels output;
    std::vector<const void*> inputPointers;   // buffers the unit read from
    std::vector<const void*> outputPointers;  // buffers the unit answered with
};

class Host {
public:
    explicit Host(Entry entry, AudioComponentDescription description = kKorvaneDescription);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    ComponentResult call(SInt16 what, std::initializer_list<intptr_t> args);

    ComponentResult open();
    ComponentResult close();
    void* object() const { return mInstance.storage; }
    template <class T>
    T* unit() const {
        return reinterpret_cast<T*>(mInstance.storage);
    }

    ComponentResult initialize() { return call(kAudioUnitInitializeSelect, {}); }
    ComponentResult uninitialize() { return call(kAudioUnitUninitializeSelect, {}); }
    ComponentResult reset() { return call(kAudioUnitResetSelect, {kAudioUnitScope_Global, 0}); }

    ComponentResult getParameter(AudioUnitParameterID id, float& value, AudioUnitScope scope = kAudioUnitScope_Global,
                                 AudioUnitElement element = 0);
    float parameter(AudioUnitParameterID id);  // fails the test on error
    ComponentResult setParameter(AudioUnitParameterID id, float value, AudioUnitScope scope = kAudioUnitScope_Global,
                                 AudioUnitElement element = 0);

    ComponentResult getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                    UInt32& size, Boolean& writable);
    ComponentResult getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                                UInt32& size);
    template <class T>
    ComponentResult getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T& value) {
        UInt32 size = sizeof value;
        return getProperty(id, scope, element, &value, size);
    }
    ComponentResult setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                const void* data, UInt32 size);
    template <class T>
    ComponentResult setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                const T& value) {
        return setProperty(id, scope, element, &value, sizeof value);
    }
    ComponentResult setGlobalFlag(AudioUnitPropertyID id, bool on) {
        return setProperty(id, kAudioUnitScope_Global, 0, static_cast<UInt32>(on));
    }

    // Sets the input and output formats (32-bit float) and the render callback.
    ComponentResult setFormats(UInt32 inputChannels, UInt32 outputChannels, bool interleaved,
                               double sampleRate = 44100.0);
    ComponentResult scheduleParameters(const std::vector<AudioUnitParameterEvent>& events);

    // One render of input[0].size() frames; input holds one vector per channel.
    RenderResult render(const Channels& input, const RenderOptions& options = {});

private:
    // Render thread (here the test's own): the unit pulls its input.
    static OSStatus supplyInput(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                                UInt32 bus, UInt32 frames, AudioBufferList* data);

    Entry mEntry;
    ComponentInstanceRecord mInstance{};
    const Channels* mPendingInput = nullptr;
    const RenderOptions* mPendingOptions = nullptr;
    std::vector<float> mHostInputMemory;
    std::vector<const void*> mSeenInput;
    Float64 mSampleTime = 0.0;
};

// KorvaneMonoEntry as linked into the test program.
Entry korvaneMonoEntry();

// An immediate change of a global parameter at a frame offset.
AudioUnitParameterEvent immediateEvent(AudioUnitParameterID id, UInt32 offset, float value);

}  // namespace au_test
