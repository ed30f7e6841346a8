// The unit as a host meets it before any audio, through every way in the
// build has: identity, parameters and their descriptions, properties,
// saved state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "au_host.h"
#include "controls.h"
#include "korvane_mono.h"
#include "reference_channel.h"

namespace au_test {
namespace {

// Runs every test below once for each way in that waysIn() returns, on a host whose unit is
// already open and never initialised, so nothing here renders. The tests go through the host's
// property and parameter calls and compare float values by their bits, which tells +0.0 from -0.0.
// Where the two generations of the class library differ, byGeneration or kComponentManagerEra
// picks the expected answer: the older library's first, then the current one's. Output variables
// start at values no correct answer has, so a call that writes nothing, or writes where it must
// not, shows. The saved-state tests at the end share helpers that build a state by hand.
class KorvaneMonoEntryTest : public ::testing::TestWithParam<WayIn> {
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can take
    // an open unit for granted.
    void SetUp() override { ASSERT_EQ(host.open(), noErr); }
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() works in a
    // member initialiser. Each test has its own fixture and so its own host; no parameter value
    // carries over.
    Host host{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(WaysIn, KorvaneMonoEntryTest, ::testing::ValuesIn(waysIn()), wayInName);

TEST_P(KorvaneMonoEntryTest, OpenMakesTheUnitWithDefaultsAndCloseRemovesIt) {
    ASSERT_NE(host.object(), nullptr);
    EXPECT_EQ(bitsOf(host.parameter(0)), bitsOf(1.0f));
    EXPECT_EQ(bitsOf(host.parameter(1)), bitsOf(0.382f));
    EXPECT_EQ(bitsOf(host.parameter(2)), bitsOf(0.618f));
    EXPECT_EQ(bitsOf(host.parameter(3)), bitsOf(1.0f));
    EXPECT_EQ(host.close(), noErr);
    EXPECT_EQ(host.object(), nullptr);
}

TEST_P(KorvaneMonoEntryTest, ParametersAreStoredAsSetAndInvalidIdsAreRefused) {
    const float values[] = {1.5f, -0.25f, 0.0f, 0.999f};  // the range is advertised, not enforced
    for (AudioUnitParameterID id = 0; id < 4; ++id) ASSERT_EQ(host.setParameter(id, values[id]), noErr);
    // Read back only after all four are set, so a set that also changed a neighbouring parameter
    // would show.
    for (AudioUnitParameterID id = 0; id < 4; ++id) EXPECT_EQ(bitsOf(host.parameter(id)), bitsOf(values[id]));

    // Stands for the host's own variable: the two refused reads that follow must leave 42 in it.
    float value = 42.0f;
    // The ids run from 0 to 3, so 4 is the first invalid one.
    EXPECT_EQ(host.getParameter(4, value), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(host.setParameter(4, 0.5f), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(host.getParameter(0, value, kAudioUnitScope_Input), kAudioUnitErr_InvalidParameter);
    // The current library lets a host add parameters to an input or output
    // element while uninitialised; nothing reads them.
    EXPECT_EQ(host.setParameter(0, 0.5f, kAudioUnitScope_Output), byGeneration(kAudioUnitErr_InvalidParameter, noErr));
    EXPECT_EQ(value, 42.0f);
    // Id 0 must still read 1.5 here. Even where the library accepts the 0.5 for the output scope,
    // it belongs to that scope's element and not to the global parameter of the same id.
    for (AudioUnitParameterID id = 0; id < 4; ++id) EXPECT_EQ(bitsOf(host.parameter(id)), bitsOf(values[id]));
}

TEST_P(KorvaneMonoEntryTest, ParameterListNamesTheFourIds) {
    AudioUnitParameterID ids[8] = {};
    // The size goes in as the buffer's room and comes back as the bytes written: 32 in, 16 out for
    // four ids.
    UInt32 size = sizeof ids;
    ASSERT_EQ(host.getProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids, size), noErr);
    ASSERT_EQ(size, 4 * sizeof(AudioUnitParameterID));
    for (AudioUnitParameterID id = 0; id < 4; ++id) EXPECT_EQ(ids[id], id);
}

// A scope without parameters has an empty list: 0 bytes, the host's buffer
// untouched.
TEST_P(KorvaneMonoEntryTest, ParameterListOfAScopeWithoutParametersIsEmpty) {
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        SCOPED_TRACE(scope);
        // Starts at 1 so that the expected 0 has to be written by the call.
        UInt32 size = 1;
        Boolean writable = true;
        ASSERT_EQ(host.getPropertyInfo(kAudioUnitProperty_ParameterList, scope, 0, size, writable), noErr);
        EXPECT_EQ(size, 0u);
        AudioUnitParameterID ids[4] = {7, 7, 7, 7};
        size = sizeof ids;
        ASSERT_EQ(host.getProperty(kAudioUnitProperty_ParameterList, scope, 0, ids, size), noErr);
        EXPECT_EQ(size, 0u);
        for (AudioUnitParameterID id : ids) EXPECT_EQ(id, 7u);
    }
}

// Fills every byte of the record, padding and pointers included, with 0xA5. A field the unit
// doesn't write can then be recognised by comparing it with a second, untouched record.
AudioUnitParameterInfo sentinelInfo() {
    AudioUnitParameterInfo info;
    std::memset(&info, 0xA5, sizeof info);
    return info;
}

TEST_P(KorvaneMonoEntryTest, ParameterInfoDescribesEachControl) {
    for (const korvane::ControlInfo& control : korvane::kControls) {
        SCOPED_TRACE(control.name);
        AudioUnitParameterInfo info = sentinelInfo();
        const AudioUnitParameterInfo untouched = sentinelInfo();
        // For this property the element argument carries the parameter's id, so control.index goes
        // where other properties take an element.
        ASSERT_EQ(host.getProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, control.index, info),
                  noErr);
        // This is 0xC0000000 plus 0x08000000. The first part is there even when the request fails,
        // as the next test shows; the second is added only for a valid parameter.
        EXPECT_EQ(info.flags, 0xC8000000u);
        EXPECT_STREQ(info.name, control.name);
        char fromObject[64] = {};
        ASSERT_TRUE(CFStringGetCString(info.cfNameString, fromObject, sizeof fromObject, kCFStringEncodingUTF8));
        EXPECT_STREQ(fromObject, control.name);
        EXPECT_EQ(info.unit, kAudioUnitParameterUnit_Generic);
        EXPECT_EQ(info.minValue, 0.0f);
        EXPECT_EQ(info.maxValue, 1.0f);
        EXPECT_EQ(bitsOf(info.defaultValue), bitsOf(control.defaultValue));
        // The unit writes nothing after the name. The current library hands
        // the host a record it cleared; the older one fills the host's own.
        if (kComponentManagerEra) {
            // unitName may still hold the 0xA5 pattern, which is no valid pointer, so its bytes
            // are compared and it is never followed.
            EXPECT_EQ(std::memcmp(&info.unitName, &untouched.unitName, sizeof info.unitName), 0);
            EXPECT_EQ(info.clumpID, untouched.clumpID);
        } else {
            EXPECT_EQ(info.unitName, nullptr);
            EXPECT_EQ(info.clumpID, 0u);
        }
    }
}

TEST_P(KorvaneMonoEntryTest, ParameterInfoFailsOutsideTheGlobalScopeAndBeyondTheLastId) {
    // Scope and id are each wrong on their own here: ids 0 and 3 exist, but only in the global
    // scope. 0xFFFFFFFF becomes -1 if it is converted to a signed index, so a check of the upper
    // bound alone would let it through.
    const struct {
        AudioUnitScope scope;
        AudioUnitParameterID id;
    } cases[] = {{kAudioUnitScope_Input, 0},
                 {kAudioUnitScope_Output, 3},
                 {kAudioUnitScope_Global, 4},
                 {kAudioUnitScope_Global, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scope " << c.scope << " id " << c.id);
        AudioUnitParameterInfo info = sentinelInfo();
        const AudioUnitParameterInfo untouched = sentinelInfo();
        EXPECT_EQ(host.getProperty(kAudioUnitProperty_ParameterInfo, c.scope, c.id, info),
                  kAudioUnitErr_InvalidParameter);
        EXPECT_EQ(info.flags, 0xC0000000u);  // readable and writable, set before the checks
        if (kComponentManagerEra) {
            // The untouched name has no terminating zero, so it must be compared as bytes of known
            // length and not as a string.
            EXPECT_EQ(std::memcmp(info.name, untouched.name, sizeof info.name), 0);
            EXPECT_EQ(std::memcmp(&info.cfNameString, &untouched.cfNameString, sizeof info.cfNameString), 0);
        } else {
            EXPECT_STREQ(info.name, "");
            EXPECT_EQ(info.cfNameString, nullptr);
        }
    }
}

TEST_P(KorvaneMonoEntryTest, ValueStringsAreUnavailable) {
    for (AudioUnitParameterID id = 0; id < 4; ++id) {
        UInt32 size = 0;
        Boolean writable = 0;
        EXPECT_EQ(
            host.getPropertyInfo(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id, size, writable),
            kAudioUnitErr_InvalidProperty);
        // Any non-null address will do, as it is never followed. Starting from null would hide a
        // call that wrote null.
        CFArrayRef strings = reinterpret_cast<CFArrayRef>(&size);  // sentinel
        EXPECT_EQ(host.getProperty(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id, strings),
                  kAudioUnitErr_InvalidProperty);
        EXPECT_EQ(strings, reinterpret_cast<CFArrayRef>(&size));
    }
}

TEST_P(KorvaneMonoEntryTest, LatencyAndTailTimeReadZeroAndTheTailPropertyExists) {
    for (AudioUnitPropertyID id : {kAudioUnitProperty_Latency, kAudioUnitProperty_TailTime}) {
        UInt32 size = 0;
        Boolean writable = 1;
        ASSERT_EQ(host.getPropertyInfo(id, kAudioUnitScope_Global, 0, size, writable), noErr) << id;
        EXPECT_EQ(size, sizeof(Float64));
        EXPECT_FALSE(writable);
        Float64 seconds = -1.0;
        ASSERT_EQ(host.getProperty(id, kAudioUnitScope_Global, 0, seconds), noErr);
        // Narrowing to float keeps the sign of a zero, so an answer of -0.0 fails here.
        EXPECT_EQ(bitsOf(static_cast<float>(seconds)), bitsOf(0.0f));
    }
}

// Whatever rate the output element holds (a host's format check aside),
// both answers are +0.0 seconds, never NaN.
TEST_P(KorvaneMonoEntryTest, LatencyAndTailTimeAreZeroAtAnySampleRate) {
    // Rates that would spoil an answer worked out by dividing by the rate: 0.0 / 0.0 is NaN, and
    // 0.0 / -48000.0 is -0.0.
    const Float64 rates[] = {44100.0, 0.0, -48000.0, HUGE_VAL, std::nan(""), 1e-300};
    for (Float64 rate : rates) {
        SCOPED_TRACE(rate);
        // The rate is written straight into the unit's element, since the property call may refuse
        // such formats. The reference matters: a copy of the element would leave the unit
        // unchanged.
        auto& output = outputElement(*host.unit<KorvaneMono>());
        AudioStreamBasicDescription format = output.GetStreamFormat();
        format.mSampleRate = rate;
        output.SetStreamFormat(format);
        for (AudioUnitPropertyID id : {kAudioUnitProperty_Latency, kAudioUnitProperty_TailTime}) {
            Float64 seconds = -1.0;
            ASSERT_EQ(host.getProperty(id, kAudioUnitScope_Global, 0, seconds), noErr) << id;
            uint64_t bits;
            // All 64 bits must be zero. A plain comparison with 0.0 would accept -0.0, whose top
            // bit is set.
            std::memcpy(&bits, &seconds, sizeof bits);
            EXPECT_EQ(bits, 0u) << id;
        }
    }
}

TEST_P(KorvaneMonoEntryTest, PropertyAccessStaysWithinTheHostsSizes) {
    // A read into too small a buffer: refused by the older library; the
    // current one writes only as many bytes as the host has room for.
    unsigned char latency[sizeof(Float64) + 1];
    std::memset(latency, 0x5A, sizeof latency);
    // Seven bytes are offered in a nine-byte buffer. Byte 7 shows a write of the whole value, byte
    // 8 a write beyond it.
    UInt32 size = sizeof(Float64) - 1;
    const OSStatus read = host.getProperty(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency, size);
    EXPECT_EQ(read, byGeneration(kAudioUnitErr_InvalidPropertyValue, noErr));
    EXPECT_EQ(size, sizeof(Float64) - 1);
    for (std::size_t i = 0; i < sizeof latency; ++i) {
        // With the current library bytes 0 to 6 become zero and bytes 7 and 8 keep 0x5A; with the
        // older one all nine keep it.
        const bool written = !kComponentManagerEra && i < sizeof(Float64) - 1;
        EXPECT_EQ(latency[i], written ? 0 : 0x5A) << "byte " << i;  // 0.0 is all zero bytes
    }
    UInt32 bypass = 1;
    // The value has four bytes but the call states two, so it must be refused and not read past
    // the stated size.
    EXPECT_EQ(host.setProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &bypass, 2),
              kAudioUnitErr_InvalidPropertyValue);
    const Float64 seconds = 1.0;
    EXPECT_EQ(host.setProperty(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, seconds),
              byGeneration(kAudioUnitErr_PropertyNotWritable, kAudioUnitErr_InvalidProperty));
    Float64 after = -1.0;
    ASSERT_EQ(host.getProperty(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, after), noErr);
    EXPECT_EQ(after, 0.0);
}

TEST_P(KorvaneMonoEntryTest, SavedStateRestoresTheFourParameters) {
    // None of these equals its parameter's default, so a restore that did nothing would show. 1.75
    // and -0.5 lie outside the advertised range and must come back unclamped.
    const float saved[] = {0.25f, 1.75f, -0.5f, 0.0f};
    for (AudioUnitParameterID id = 0; id < 4; ++id) ASSERT_EQ(host.setParameter(id, saved[id]), noErr);
    CFPropertyListRef state = nullptr;
    // The caller owns the state it gets here. It is used for three units and released once, at the
    // end of the test.
    ASSERT_EQ(host.getProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), noErr);
    ASSERT_NE(state, nullptr);

    Host other(GetParam());
    ASSERT_EQ(other.open(), noErr);
    ASSERT_EQ(other.setProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), noErr);
    for (AudioUnitParameterID id = 0; id < 4; ++id) EXPECT_EQ(bitsOf(other.parameter(id)), bitsOf(saved[id]));

    // Restoring into the same unit after changes brings the values back too.
    for (AudioUnitParameterID id = 0; id < 4; ++id) ASSERT_EQ(host.setParameter(id, 0.5f), noErr);
    ASSERT_EQ(host.setProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), noErr);
    for (AudioUnitParameterID id = 0; id < 4; ++id) EXPECT_EQ(bitsOf(host.parameter(id)), bitsOf(saved[id]));

    // A state saved by another kind of component is refused.
    AudioComponentDescription stranger = kKorvaneDescription;
    // Only the subtype differs, so the refusal can't come from the type or the manufacturer.
    stranger.componentSubType = fourCC("Othr");
    Host foreign(GetParam(), stranger);
    ASSERT_EQ(foreign.open(), noErr);
    EXPECT_EQ(foreign.setProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state),
              kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(bitsOf(foreign.parameter(0)), bitsOf(1.0f));
    CFRelease(state);
}

// The data of a class-info state: big-endian 32-bit words.
std::vector<UInt8> dataWords(std::initializer_list<UInt32> words) {
    std::vector<UInt8> bytes;
    for (UInt32 word : words)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<UInt8>(word >> shift));
    return bytes;
}

// One state to hand over and the status expected for it. With dictionary false, stateOf ignores
// the version, type and data. withData tells a state with no data entry from one whose data is
// merely short.
struct StateCase {
    const char* what;
    bool dictionary;
    SInt32 version;
    OSType type;
    bool withData;
    std::vector<UInt8> data;
    OSStatus status;
};

// A state as a host may hand one over: a class-info dictionary with the
// case's version, type and data (and our subtype and manufacturer), or a
// number where the dictionary belongs.
CFTypeRef stateOf(const StateCase& c) {
    SInt32 zero = 0;
    // On both paths the caller gets one reference and must release it.
    if (!c.dictionary) return CFNumberCreate(nullptr, kCFNumberSInt32Type, &zero);
    CFMutableDictionaryRef state =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // The dictionary retains what it is given, so the number's own reference is released at once;
    // otherwise each call would leak one.
    auto setNumber = [&](CFStringRef key, SInt32 value) {
        const CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
        CFDictionarySetValue(state, key, number);
        CFRelease(number);
    };
    setNumber(CFSTR(kAUPresetVersionKey), c.version);
    setNumber(CFSTR(kAUPresetTypeKey), static_cast<SInt32>(c.type));
    setNumber(CFSTR(kAUPresetSubtypeKey), static_cast<SInt32>(kKorvaneDescription.componentSubType));
    setNumber(CFSTR(kAUPresetManufacturerKey), static_cast<SInt32>(kKorvaneDescription.componentManufacturer));
    if (c.withData) {
        // CFDataCreate copies the bytes, so the state doesn't depend on the case's vector.
        const CFDataRef data = CFDataCreate(nullptr, c.data.data(), static_cast<CFIndex>(c.data.size()));
        CFDictionarySetValue(state, CFSTR(kAUPresetDataKey), data);
        CFRelease(data);
    }
    return state;
}

// A state a host hands over is read no further than it goes: data that ends
// inside a block is refused and changes no parameter (the shell checks it
// before the current library, which would read past it, sees it). The
// current library takes a state without data, and one of another type.
TEST_P(KorvaneMonoEntryTest, SavedStatesItCannotReadAreRefusedAndChangeNothing) {
    const float saved[] = {0.25f, 0.5f, 0.75f, 0.125f};
    const UInt32 b0 = bitsOf(saved[0]), b1 = bitsOf(saved[1]), b2 = bitsOf(saved[2]), b3 = bitsOf(saved[3]);
    // One block: scope 0, element 0, a count of 4, then four pairs of id and value. That is 11
    // words, or 44 bytes: 12 of header and 8 for each pair.
    const std::vector<UInt8> whole = dataWords({0, 0, 4, 0, b0, 1, b1, 2, b2, 3, b3});
    const OSType aufx = kKorvaneDescription.componentType;
    const OSStatus refused = kAudioUnitErr_InvalidPropertyValue;
    // In the second case the input block's 0.9 for id 0 must not reach the global parameter, and
    // unknown id 7 is passed over. Data cut inside a value has 42 bytes: three pairs are whole,
    // yet none may be applied. With a count of 0xFFFFFFFF, 12 + count * 8 wraps to 4 in 32-bit
    // arithmetic, which would seem to fit.
    const StateCase cases[] = {
        {"whole", true, 0, aufx, true, whole, noErr},
        {"an input block and an unknown parameter beside", true, 0, aufx, true,
         dataWords({1, 0, 1, 0, bitsOf(0.9f), 0, 0, 5, 0, b0, 1, b1, 2, b2, 3, b3, 7, bitsOf(0.9f)}), noErr},
        {"not a dictionary", false, 0, aufx, true, whole, refused},
        {"another version", true, 1, aufx, true, whole, refused},
        {"another type", true, 0, fourCC("aumf"), true, whole, byGeneration(refused, noErr)},
        {"no data", true, 0, aufx, false, {}, byGeneration(refused, noErr)},
        {"one byte of data", true, 0, aufx, true, {0}, refused},
        {"three bytes of data", true, 0, aufx, true, {0, 0, 0}, refused},
        {"data cut inside a value", true, 0, aufx, true, std::vector<UInt8>(whole.begin(), whole.end() - 2), refused},
        {"data cut inside a block's header", true, 0, aufx, true, std::vector<UInt8>(whole.begin(), whole.begin() + 6),
         refused},
        {"a count past the end", true, 0, aufx, true, dataWords({0, 0, 0xFFFFFFFFu, 0, b0, 1, b1, 2, b2, 3, b3}),
         refused},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new unit for each case, so the defaults are what a refused state must leave behind.
        Host unit(GetParam());
        ASSERT_EQ(unit.open(), noErr);
        const CFTypeRef state = stateOf(c);
        EXPECT_EQ(unit.setProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state), c.status);
        // Released before the parameters are read, so the restored values can't depend on the
        // state living on.
        CFRelease(state);
        for (const korvane::ControlInfo& control : korvane::kControls) {
            // Saved values are expected only if the state is accepted and has data. One accepted
            // without data leaves the defaults, just as a refused one does.
            const float expected = c.status == noErr && c.withData ? saved[control.index] : control.defaultValue;
            EXPECT_EQ(bitsOf(unit.parameter(static_cast<AudioUnitParameterID>(control.index))), bitsOf(expected))
                << control.name;
        }
    }
}

}  // namespace
}  // namespace au_test
