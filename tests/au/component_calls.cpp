/*
 * Turns each host call into a parameter block and hands it to a component entry function together
 * with the instance's storage. The overrides pack their arguments into integers and go through one
 * function, which fills the block and returns the entry's status unchanged. That storage is the
 * only open state: it is null until the open call succeeds and null again after close, so open
 * must come first.
 */
#include "component_calls.h"

#include <cstring>

#include "component_entry.h"

namespace au_test {
namespace {

template <class T>
intptr_t arg(T* pointer) {
    return reinterpret_cast<intptr_t>(pointer);
}

// Widens without sign: with a 64-bit intptr_t, 0xFFFFFFFF stays 4294967295 and does not become -1.
intptr_t arg(UInt32 value) { return static_cast<intptr_t>(value); }

}  // namespace

// The lambda restores the unit type that Entry erases, so the pointer passed in must be null or a
// KorvaneMono.
Entry korvaneMonoEntry() {
    return [](ComponentParameters* p, void* o) { return KorvaneMonoEntry(p, static_cast<KorvaneMono*>(o)); };
}

// The factory is only registered with the instance; calls made here go through the entry.
ComponentCalls::ComponentCalls(Entry entry, AudioComponentFactoryFunction factory,
                               const AudioComponentDescription& description)
    : mEntry(std::move(entry)), mInstance(description, factory) {}

// Closes while the entry and the instance record still exist, since members are destroyed after
// this body. The status is dropped.
ComponentCalls::~ComponentCalls() {
    if (isOpen()) close();
}

ComponentResult ComponentCalls::call(SInt16 what, std::initializer_list<intptr_t> args) {
    ComponentParameters block{};
    block.what = what;
    // Five arguments of 8 bytes give 40; the byte-wide field holds at most 31 such arguments.
    block.paramSize = static_cast<UInt8>(args.size() * sizeof(intptr_t));
    std::size_t i = 0;
    for (intptr_t a : args) block.params[i++] = a;
    return mEntry(&block, mInstance.storage());
}

// The one call that passes the instance handle, because there is no object yet to pass as storage.
OSStatus ComponentCalls::open() { return call(kComponentOpenSelect, {arg(mInstance.handle())}); }

OSStatus ComponentCalls::close() { return call(kComponentCloseSelect, {}); }

OSStatus ComponentCalls::reset(AudioUnitScope scope, AudioUnitElement element) {
    return call(kAudioUnitResetSelect, {arg(scope), arg(element)});
}

OSStatus ComponentCalls::getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                         UInt32* size, Boolean* writable) {
    return call(kAudioUnitGetPropertyInfoSelect, {arg(id), arg(scope), arg(element), arg(size), arg(writable)});
}

OSStatus ComponentCalls::getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                                     UInt32* size) {
    return call(kAudioUnitGetPropertySelect, {arg(id), arg(scope), arg(element), arg(data), arg(size)});
}

OSStatus ComponentCalls::setProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     const void* data, UInt32 size) {
    return call(kAudioUnitSetPropertySelect, {arg(id), arg(scope), arg(element), arg(data), arg(size)});
}

OSStatus ComponentCalls::getParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                      AudioUnitParameterValue* value) {
    return call(kAudioUnitGetParameterSelect, {arg(id), arg(scope), arg(element), arg(value)});
}

OSStatus ComponentCalls::setParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                      AudioUnitParameterValue value, UInt32 bufferOffset) {
    UInt32 bits;
    // Passing the float straight to arg would convert its value: 0.5 would arrive as 0, not as
    // 0x3F000000.
    std::memcpy(&bits, &value, sizeof bits);  // a float travels as its bit pattern
    return call(kAudioUnitSetParameterSelect, {arg(id), arg(scope), arg(element), arg(bits), arg(bufferOffset)});
}

// Only the address travels, so the events must stay valid until the call returns.
OSStatus ComponentCalls::scheduleParameters(const AudioUnitParameterEvent* events, UInt32 count) {
    return call(kAudioUnitScheduleParametersSelect, {arg(events), arg(count)});
}

OSStatus ComponentCalls::render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, UInt32 bus,
                                UInt32 frames, AudioBufferList* data) {
    return call(kAudioUnitRenderSelect, {arg(flags), arg(timeStamp), arg(bus), arg(frames), arg(data)});
}

}  // namespace au_test
