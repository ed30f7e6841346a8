#include "au_saved_state.h"

#include <cstddef>
#include <cstring>
#include <vector>

// The data: blocks of one element's parameters, each a scope, an element
// and a count, then count pairs of parameter ID and value (its bits), every
// field a big-endian 32-bit word. A unit saves one block, global element 0.

namespace {

// Releases what it holds when it goes, unless handed on with release().
template <class Ref>
class Owned {
public:
    explicit Owned(Ref object) : mObject(object) {}
    ~Owned() {
        if (mObject != nullptr) CFRelease(mObject);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Ref get() const { return mObject; }
    Ref release() {
        const Ref object = mObject;
        mObject = nullptr;
        return object;
    }

private:
    Ref mObject;
};

void setNumber(CFMutableDictionaryRef dictionary, CFStringRef key, SInt32 value) {
    const Owned<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
    CFDictionarySetValue(dictionary, key, number.get());
}

// The number under key, if there is one.
bool getNumber(CFDictionaryRef dictionary, CFStringRef key, SInt32& value) {
    const CFTypeRef number = CFDictionaryGetValue(dictionary, key);
    return number != nullptr && CFGetTypeID(number) == CFNumberGetTypeID() &&
           CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt32Type, &value);
}

bool holdsCode(CFDictionaryRef dictionary, CFStringRef key, OSType code) {
    SInt32 value = 0;
    return getNumber(dictionary, key, value) && static_cast<OSType>(value) == code;
}

void appendWord(std::vector<UInt8>& bytes, UInt32 word) {
    const UInt32 big = CFSwapInt32HostToBig(word);
    const auto* first = reinterpret_cast<const UInt8*>(&big);
    bytes.insert(bytes.end(), first, first + sizeof big);
}

// The data's words in order, never read past its end.
class Words {
public:
    Words(const UInt8* bytes, std::size_t length) : mAt(bytes), mLeft(length) {}
    bool atEnd() const { return mLeft == 0; }
    bool read(UInt32& word) {
        if (mLeft < sizeof word) return false;
        std::memcpy(&word, mAt, sizeof word);
        word = CFSwapInt32BigToHost(word);
        mAt += sizeof word;
        mLeft -= sizeof word;
        return true;
    }

private:
    const UInt8* mAt;
    std::size_t mLeft;
};

// Hands use(id, bits) every pair of global element 0's blocks, in order;
// false when a block runs past the end of the data.
template <class Use>
bool forEachGlobalParameter(CFDataRef data, Use&& use) {
    Words words(CFDataGetBytePtr(data), static_cast<std::size_t>(CFDataGetLength(data)));
    while (!words.atEnd()) {
        UInt32 scope = 0;
        UInt32 element = 0;
        UInt32 count = 0;
        if (!words.read(scope) || !words.read(element) || !words.read(count)) return false;
        for (UInt32 i = 0; i < count; ++i) {
            UInt32 id = 0;
            UInt32 bits = 0;
            if (!words.read(id) || !words.read(bits)) return false;
            if (scope == kAudioUnitScope_Global && element == 0) use(id, bits);
        }
    }
    return true;
}

}  // namespace

CFPropertyListRef makeSavedState(const AudioComponentDescription& description, const AUElement& globals) {
    std::vector<UInt8> bytes;
    const UInt32 count = globals.GetNumberOfParameters();
    appendWord(bytes, kAudioUnitScope_Global);
    appendWord(bytes, 0);
    appendWord(bytes, count);
    for (AudioUnitParameterID id = 0; id < count; ++id) {
        const AudioUnitParameterValue value = globals.GetParameter(id);
        UInt32 bits;
        std::memcpy(&bits, &value, sizeof bits);
        appendWord(bytes, id);
        appendWord(bytes, bits);
    }
    Owned<CFMutableDictionaryRef> state(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    setNumber(state.get(), CFSTR(kAUPresetVersionKey), kAUSavedStateVersion);
    setNumber(state.get(), CFSTR(kAUPresetTypeKey), static_cast<SInt32>(description.componentType));
    setNumber(state.get(), CFSTR(kAUPresetSubtypeKey), static_cast<SInt32>(description.componentSubType));
    setNumber(state.get(), CFSTR(kAUPresetManufacturerKey), static_cast<SInt32>(description.componentManufacturer));
    const Owned<CFDataRef> data(CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size())));
    CFDictionarySetValue(state.get(), CFSTR(kAUPresetDataKey), data.get());
    return state.release();
}

OSStatus restoreSavedState(CFPropertyListRef state, const AudioComponentDescription& description, AUElement& globals) {
    if (state == nullptr || CFGetTypeID(state) != CFDictionaryGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
    const auto dictionary = static_cast<CFDictionaryRef>(state);
    SInt32 version = -1;
    if (!getNumber(dictionary, CFSTR(kAUPresetVersionKey), version) || version != kAUSavedStateVersion ||
        !holdsCode(dictionary, CFSTR(kAUPresetTypeKey), description.componentType) ||
        !holdsCode(dictionary, CFSTR(kAUPresetSubtypeKey), description.componentSubType) ||
        !holdsCode(dictionary, CFSTR(kAUPresetManufacturerKey), description.componentManufacturer))
        return kAudioUnitErr_InvalidPropertyValue;
    const CFTypeRef data = CFDictionaryGetValue(dictionary, CFSTR(kAUPresetDataKey));
    if (data == nullptr || CFGetTypeID(data) != CFDataGetTypeID()) return kAudioUnitErr_InvalidPropertyValue;
    // The whole data is read once before any value is set: a state cut
    // short changes nothing.
    const auto bytes = static_cast<CFDataRef>(data);
    if (!forEachGlobalParameter(bytes, [](UInt32, UInt32) {})) return kAudioUnitErr_InvalidPropertyValue;
    forEachGlobalParameter(bytes, [&](UInt32 id, UInt32 bits) {
        AudioUnitParameterValue value;
        std::memcpy(&value, &bits, sizeof value);
        if (globals.HasParameterID(id)) globals.SetParameter(id, value);
    });
    return noErr;
}
