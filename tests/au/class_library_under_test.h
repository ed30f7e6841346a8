// What the tests need to know of the class library generation they are
// built against (KORVANE_AU_AUSDK: Apple's current one; otherwise the
// Component Manager era stand-in stand_ins/au_component_sdk/; both over the
// framework stand-in stand_ins/macos/): how the system's record of an open
// instance is made, where the unit object lives behind a plug-in interface,
// and the few behaviours that differ.
#pragma once

#include <mutex>

#include "class_library.h"
#include "component_registry.h"

namespace au_test {

// The system's record of one instance, for a component registered with
// the instance's description and factory.
class SystemInstance {
public:
    SystemInstance(const AudioComponentDescription& description, AudioComponentFactoryFunction factory)
        : mRecord{AudioComponentRegister(&description, CFSTR("mossgate: Korvane"), 0x00010000, factory), nullptr,
                  nullptr} {}
    AudioComponentDescription description() const {
        AudioComponentDescription description{};
        AudioComponentGetDescription(mRecord.component, &description);
        return description;
    }
    AudioComponentInstance handle() { return &mRecord; }
    // The system's functions (AudioUnitRender, ...) reach the unit through it.
    void attach(AudioComponentPlugInInterface* plugIn) { mRecord.plugIn = plugIn; }
    // What a Component Manager component keeps for the instance: its object.
    Handle storage() const { return mRecord.storage; }

private:
    ComponentInstanceRecord mRecord;
};

#if defined(KORVANE_AU_AUSDK)

inline constexpr bool kComponentManagerEra = false;
// The library accepts interleaved formats of one channel only, and hands
// every kernel a buffer of its own.
inline constexpr bool kInterleavedKernels = false;

// The library constructs the unit in the memory after the interface.
inline void* unitBehind(AudioComponentPlugInInterface* plugIn) {
    return &reinterpret_cast<ausdk::AudioComponentPlugInInstance*>(plugIn)->mInstanceStorage;
}

inline void processKernel(AUKernelBase& kernel, const Float32* source, Float32* destination, UInt32 frames,
                          bool& silence) {
    kernel.Process(source, destination, frames, silence);
}

// Held while a unit is made; shared by every unit in the process.
inline std::recursive_mutex& openMutex() { return ausdk::ComponentBase::InitializationMutex(); }

// An exception inside a call: an allocation failure is -108, a thrown
// 32-bit status is that status, anything else (16-bit codes included) -1.
inline constexpr OSStatus kThrownErrorCodeStatus = -1;

// Output element 0 of a unit.
template <class Unit>
auto& outputElement(Unit& unit) {
    return unit.Output(0);
}

#else

inline constexpr bool kComponentManagerEra = true;
inline constexpr bool kInterleavedKernels = true;

inline void* unitBehind(AudioComponentPlugInInterface* plugIn) { return AUPlugInInstance::Of(plugIn).mObject; }

inline void processKernel(AUKernelBase& kernel, const Float32* source, Float32* destination, UInt32 frames,
                          bool& silence) {
    kernel.Process(source, destination, frames, 1, silence);
}

inline std::mutex& openMutex() { return ComponentInitLocker::sComponentOpenMutex; }

// A thrown 16-bit error code comes back widened with its sign.
inline constexpr OSStatus kThrownErrorCodeStatus = -32768;

template <class Unit>
auto& outputElement(Unit& unit) {
    return *unit.GetOutput(0);
}

#endif

// The status a host expects where the two generations answer differently.
constexpr OSStatus byGeneration(OSStatus componentManagerEra, OSStatus current) {
    return kComponentManagerEra ? componentManagerEra : current;
}

// Four-character code in the platform's byte order ('aufx' and the like).
constexpr OSType fourCC(const char (&code)[5]) {
    return (static_cast<OSType>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<OSType>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<OSType>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<OSType>(static_cast<unsigned char>(code[3]));
}

// Kernel i of an effect unit, or null beyond the last. The current library
// keeps GetKernel protected; naming it through a class derived from the
// unit's class reaches it without pretending the unit is of that class.
template <class Unit>
AUKernelBase* kernelOf(Unit& unit, UInt32 index) {
    struct Access : Unit {
        static auto getKernel() { return &Access::GetKernel; }
    };
    return (unit.*Access::getKernel())(index);
}

}  // namespace au_test
