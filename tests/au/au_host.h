// A small host for the tests: opens a unit through one of the ways in
// (the factory's plug-in interface, or the Component Manager entry), makes
// its calls, supplies input through a render callback and collects the
// output, as an audio-unit host does.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "unit_calls.h"
#if !defined(KORVANE_AU_AUSDK)
#include "component_calls.h"
#endif

namespace au_test {

using Channels = std::vector<std::vector<float>>;

inline constexpr AudioComponentDescription kKorvaneDescription = {fourCC("aufx"), fourCC("Krvm"), fourCC("Msgt"), 0, 0};

enum class WayIn { kFactory, kComponentEntry };

// The ways in this build has: the factory everywhere, the component entry
// in the Component Manager era build.
std::vector<WayIn> waysIn();
std::string nameOf(WayIn way);
inline void PrintTo(WayIn way, std::ostream* out) { *out << nameOf(way); }
// For INSTANTIATE_TEST_SUITE_P(..., ::testing::ValuesIn(waysIn()), wayInName).
inline std::string wayInName(const ::testing::TestParamInfo<WayIn>& param) { return nameOf(param.param); }
// KorvaneMonoFactory or KorvaneMonoEntry, as linked into the test program.
std::unique_ptr<UnitCalls> callsFor(WayIn way, const AudioComponentDescription& description = kKorvaneDescription);

// The same ways into a unit class of a test's own, through the class
// library's factory template or dispatcher template.
template <class Unit>
std::unique_ptr<UnitCalls> callsTo([[maybe_unused]] WayIn way,
                                   const AudioComponentDescription& description = kKorvaneDescription) {
#if !defined(KORVANE_AU_AUSDK)
    if (way == WayIn::kComponentEntry)
        return std::make_unique<ComponentCalls>(
            [](ComponentParameters* p, void* o) {
                return ComponentEntryPoint<Unit>::Dispatch(p, static_cast<Unit*>(o));
            },
            &AUPlugInFactory<Unit>::Factory, description);
#endif
    return std::make_unique<PlugInCalls>(&AUPlugInFactory<Unit>::Factory, description);
}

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
    bool actionFlags = true;           // otherwise a null pointer: the host passes no flag word
};

struct RenderResult {
    OSStatus status = noErr;
    AudioUnitRenderActionFlags flags = 0;
    Channels output;
    std::vector<const void*> inputPointers;   // buffers the unit read from
    std::vector<const void*> outputPointers;  // buffers the unit answered with
};

class Host {
public:
    explicit Host(std::unique_ptr<UnitCalls> calls);
    explicit Host(WayIn way, const AudioComponentDescription& description = kKorvaneDescription)
        : Host(callsFor(way, description)) {}
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    template <class Calls = UnitCalls>
    Calls& calls() const {
        return static_cast<Calls&>(*mCalls);
    }

    OSStatus open() { return mCalls->open(); }
    OSStatus close() { return mCalls->close(); }
    void* object() const { return mCalls->unitObject(); }
    template <class T>
    T* unit() const {
        return static_cast<T*>(object());
    }

    OSStatus initialize() { return mCalls->initialize(); }
    OSStatus uninitialize() { return mCalls->uninitialize(); }
    OSStatus reset() { return mCalls->reset(kAudioUnitScope_Global, 0); }

    OSStatus getParameter(AudioUnitParameterID id, float& value, AudioUnitScope scope = kAudioUnitScope_Global,
                          AudioUnitElement element = 0);
    float parameter(AudioUnitParameterID id);  // fails the test on error
    OSStatus setParameter(AudioUnitParameterID id, float value, AudioUnitScope scope = kAudioUnitScope_Global,
                          AudioUnitElement element = 0);

    OSStatus getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                             Boolean& writable) {
        return mCalls->getPropertyInfo(id, scope, element, &size, &writable);
    }
    OSStatus getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                         UInt32& size) {
        return mCalls->getProperty(id, scope, element, data, &size);
    }
    template <class T>
    OSStatus getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T& value) {
        UInt32 size = sizeof value;
        return getProperty(id, scope, element, &value, size);
    }
    OSStatus setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                         UInt32 size) {
        return mCalls->setProperty(id, scope, element, data, size);
    }
    template <class T>
    OSStatus setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const T& value) {
        return setProperty(id, scope, element, &value, sizeof value);
    }
    OSStatus setGlobalFlag(AudioUnitPropertyID id, bool on) {
        return setProperty(id, kAudioUnitScope_Global, 0, static_cast<UInt32>(on));
    }

    // Sets the input and output formats (32-bit float) and the render callback.
    OSStatus setFormats(UInt32 inputChannels, UInt32 outputChannels, bool interleaved, double sampleRate = 44100.0);
    OSStatus scheduleParameters(const std::vector<AudioUnitParameterEvent>& events) {
        return mCalls->scheduleParameters(events.data(), static_cast<UInt32>(events.size()));
    }

    // One render of input[0].size() frames; input holds one vector per channel.
    RenderResult render(const Channels& input, const RenderOptions& options = {});
    // What the render callback supplies when the unit pulls outside render(),
    // as a unit upstream of another one does: input from frame 0 on, every
    // pull taking the next frames. Without it, such a pull gets silence.
    void feedPulls(const Channels& input) {
        mFeed = input;
        mFed = 0;
    }
    // The render call itself, with the host's own list, at the next sample
    // time; without flags, with a flag word of its own.
    OSStatus renderCall(UInt32 frames, AudioBufferList* list, AudioUnitRenderActionFlags* flags = nullptr);

private:
    // The render call with flags as they are, a null pointer too.
    OSStatus callRender(UInt32 frames, AudioBufferList* list, AudioUnitRenderActionFlags* flags);
    // Render thread (here the test's own): the unit pulls its input.
    static OSStatus supplyInput(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                                UInt32 bus, UInt32 frames, AudioBufferList* data);

    std::unique_ptr<UnitCalls> mCalls;
    const Channels* mPendingInput = nullptr;
    const RenderOptions* mPendingOptions = nullptr;
    Channels mFeed;
    std::size_t mFed = 0;
    std::vector<float> mHostInputMemory;
    std::vector<const void*> mSeenInput;
    Float64 mSampleTime = 0.0;
};

// An immediate change of a global parameter at a frame offset.
AudioUnitParameterEvent immediateEvent(AudioUnitParameterID id, UInt32 offset, float value);

}  // namespace au_test
