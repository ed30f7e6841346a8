// Our stand-in of the macOS frameworks, in what the class libraries rely
// on: constant strings interned, objects counted and freed with their last
// owner, dictionaries that own their keys and values and find keys by
// content, and components found, opened and closed through the system.
#include <gtest/gtest.h>

#include <cstring>

#include "au_host.h"
#include "component_registry.h"
#include "factory_function.h"

namespace au_test {
namespace {

TEST(FrameworkStandInTest, ConstantStringsAreInternedAndNeverFreed) {
    const CFStringRef thresh = CFSTR("Thresh");
    EXPECT_EQ(CFSTR("Thresh"), thresh);
    EXPECT_NE(CFSTR("Attack"), thresh);
    const CFIndex count = CFGetRetainCount(thresh);
    CFRelease(CFRetain(thresh));
    CFRelease(thresh);  // one more release than retains: a constant takes no harm
    EXPECT_EQ(CFGetRetainCount(thresh), count);
    char text[8];
    EXPECT_TRUE(CFStringGetCString(thresh, text, sizeof text, kCFStringEncodingUTF8));
    EXPECT_STREQ(text, "Thresh");
    EXPECT_FALSE(CFStringGetCString(thresh, text, 6, kCFStringEncodingUTF8));  // no room for the zero
}

TEST(FrameworkStandInTest, DictionariesOwnWhatTheyHoldAndFindKeysByContent) {
    const SInt32 seven = 7;
    const SInt32 eight = 8;
    const CFNumberRef first = CFNumberCreate(nullptr, kCFNumberSInt32Type, &seven);
    const CFNumberRef second = CFNumberCreate(nullptr, kCFNumberSInt32Type, &eight);
    const UInt8 bytes[] = {1, 2, 3};
    const CFDataRef data = CFDataCreate(nullptr, bytes, sizeof bytes);
    const CFMutableDictionaryRef dictionary =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(dictionary, CFSTR("version"), first);
    CFDictionarySetValue(dictionary, CFSTR("data"), data);
    EXPECT_EQ(CFGetRetainCount(first), 2);

    // A key made at run time finds the entry of an equal constant.
    const CFStringRef key = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s%u"), "versio", 0u);
    ASSERT_NE(key, nullptr);
    EXPECT_NE(key, CFSTR("version0"));
    const CFStringRef versionKey = CFStringCreateWithCString(nullptr, "version", kCFStringEncodingUTF8);
    EXPECT_TRUE(CFDictionaryContainsKey(dictionary, versionKey));
    EXPECT_FALSE(CFDictionaryContainsKey(dictionary, key));
    CFDictionarySetValue(dictionary, versionKey, second);  // replaces, and lets go of the first
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 2);
    EXPECT_EQ(CFGetRetainCount(first), 1);
    SInt32 value = 0;
    const auto* found = static_cast<CFNumberRef>(CFDictionaryGetValue(dictionary, CFSTR("version")));
    ASSERT_EQ(CFGetTypeID(found), CFNumberGetTypeID());
    EXPECT_TRUE(CFNumberGetValue(found, kCFNumberSInt32Type, &value));
    EXPECT_EQ(value, 8);
    const auto* held = static_cast<CFDataRef>(CFDictionaryGetValue(dictionary, CFSTR("data")));
    ASSERT_EQ(CFDataGetLength(held), 3);
    EXPECT_EQ(std::memcmp(CFDataGetBytePtr(held), bytes, sizeof bytes), 0);

    CFRelease(dictionary);  // its last owner: the values go back to ours alone
    EXPECT_EQ(CFGetRetainCount(second), 1);
    EXPECT_EQ(CFGetRetainCount(data), 1);
    for (CFTypeRef object :
         {CFTypeRef{first}, CFTypeRef{second}, CFTypeRef{data}, CFTypeRef{key}, CFTypeRef{versionKey}})
        CFRelease(object);
}

TEST(FrameworkStandInTest, TheSystemFindsOpensAndClosesARegisteredComponent) {
    const AudioComponentDescription description = {fourCC("aufx"), fourCC("Krvt"), fourCC("Msgt"), 0, 0};
    const AudioComponent component =
        AudioComponentRegister(&description, CFSTR("mossgate: test"), 0x00010203, KorvaneMonoFactory);
    ASSERT_NE(component, nullptr);
    const AudioComponentDescription anyFromMaker = {0, 0, fourCC("Msgt"), 0, 0};
    AudioComponent found = nullptr;
    do found = AudioComponentFindNext(found, &anyFromMaker);
    while (found != nullptr && found != component);
    EXPECT_EQ(found, component);
    const AudioComponentDescription otherMaker = {fourCC("aufx"), fourCC("Krvt"), fourCC("Othr"), 0, 0};
    EXPECT_EQ(AudioComponentFindNext(nullptr, &otherMaker), nullptr);
    UInt32 version = 0;
    ASSERT_EQ(AudioComponentGetVersion(component, &version), noErr);
    EXPECT_EQ(version, 0x00010203u);

    AudioComponentInstance unit = nullptr;
    ASSERT_EQ(AudioComponentInstanceNew(component, &unit), noErr);
    EXPECT_EQ(AudioComponentInstanceGetComponent(unit), component);
    Float64 latency = -1.0;
    UInt32 size = sizeof latency;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &latency, &size),
              noErr);
    EXPECT_EQ(latency, 0.0);
    EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
}

}  // namespace
}  // namespace au_test
