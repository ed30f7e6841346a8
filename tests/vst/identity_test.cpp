// Entry, AEffect record, identity texts, canDo and the base's opcodes, seen
// from a host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "product_identity.h"
#include "stereo_buffers.h"
#include "vst_test_host.h"

namespace {

using vsthost::padded;
using vsthost::Plugin;

// The entry must refuse to build an instance when the host answers 0 to the version question,
// under either exported name. hostState() is shared by all tests in this executable, so the
// nonzero answer goes back at the end; if it stayed 0, every later Plugin::open here would give
// null.
TEST(Entry, HostAnsweringVersionZeroGetsNoInstance) {
    vsthost::hostState().versionAnswer = 0;
    EXPECT_EQ(Plugin::open("VSTPluginMain"), nullptr);
    EXPECT_EQ(Plugin::open("main"), nullptr);
    vsthost::hostState().versionAnswer = 2400;
}

TEST(Entry, BothExportNamesGiveSeparateInstancesWithTheSameIdentity) {
    // Emptied first, so that front() below is the first question asked while opening these
    // instances and not one left by an earlier test.
    vsthost::hostState().opcodesSeen.clear();
    auto first = Plugin::open("VSTPluginMain");
    auto second = Plugin::open("main");
    ASSERT_TRUE(first && second);
    // The entry asks the host for its version before creating anything.
    ASSERT_FALSE(vsthost::hostState().opcodesSeen.empty());
    // Both openings append to the same list, so front() speaks for the VSTPluginMain call only.
    EXPECT_EQ(vsthost::hostState().opcodesSeen.front(), audioMasterVersion);
    EXPECT_NE(&first->effect(), &second->effect());
    // Different records could still share one object behind them, so the object pointers are
    // compared as well.
    EXPECT_NE(first->effect().object, second->effect().object);
    EXPECT_EQ(first->textCall(effGetEffectName), second->textCall(effGetEffectName));
    // Parameter 0 starts at 1.0. Writing 0.25 to the first instance and still reading 1.0 from the
    // second shows that control values are held per instance.
    first->setParameter(0, 0.25f);
    EXPECT_EQ(second->getParameter(0), 1.0f);
}

// Hosts read these fields straight from the record, without a dispatcher call, so each is compared
// with a literal. A changed constant in the plug-in then fails here instead of following along
// unnoticed.
TEST(Entry, RecordFields) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    const AEffect& e = plugin->effect();
    EXPECT_EQ(e.magic, 0x56737450);  // 'VstP'
    EXPECT_EQ(e.numPrograms, 0);
    EXPECT_EQ(e.numParams, 4);
    EXPECT_EQ(e.numInputs, 2);
    EXPECT_EQ(e.numOutputs, 2);
    // The whole word is compared, not single bits: 0x1030 is 0x1000 + 0x20 + 0x10, and a flag
    // gained fails the test just as a flag lost does.
    EXPECT_EQ(e.flags, 0x1030);
    EXPECT_EQ(e.uniqueID, 0x6B72766E);
    EXPECT_EQ(e.version, 1);
    EXPECT_EQ(e.initialDelay, 0);
    EXPECT_EQ(e.ioRatio, 1.0f);
    // Only presence is checked here; a host calls through these pointers directly, so none may be
    // null.
    EXPECT_TRUE(e.dispatcher && e.process && e.setParameter && e.getParameter && e.processReplacing &&
                e.processDoubleReplacing);
    EXPECT_EQ(e.user, nullptr);
}

// Each text opcode fills its whole field: the text, then zeros up to the limit plus a terminator.
// "Korvane" has 7 characters, so its 33 bytes are 7 letters and 26 zeros. Host buffers must have
// room for the full count, however short the text.
TEST(Identity, TextsWriteExactlyTheirLimitPlusOneBytes) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    struct Case {
        VstInt32 opcode;
        const char* text;
        size_t bytes;
    } cases[] = {
        {effGetEffectName, "Korvane", 33},
        {effGetVendorString, "mossgate", 65},
        {effGetProductString, "mossgate Korvane", 65},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plugin->textCall(c.opcode), padded(c.text, c.bytes)) << c.opcode;
        // textCall gives back the bytes and not the dispatcher's answer, so a second call checks
        // that the answer is 1. The 80 bytes exceed the largest write in the table, 65.
        char buffer[80];
        EXPECT_EQ(plugin->dispatch(c.opcode, 0, 0, buffer), 1) << c.opcode;
    }
}

TEST(Identity, NumbersAndCategory) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    // In VST 2.4's category list 1 is kPlugCategEffect.
    EXPECT_EQ(plugin->dispatch(effGetPlugCategory), 1);
    EXPECT_EQ(plugin->dispatch(effGetVstVersion), 2400);
}

// The vendor version is the product's version (the project version that
// names the packages) in VST 2.4's packing: 1000 for 1.0.0.
TEST(Identity, VendorVersionIsTheProductsVersion) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    // The expected number is computed from kVersion, so raising the product version needs no edit
    // here; a version typed separately into the plug-in would fail.
    EXPECT_EQ(plugin->dispatch(effGetVendorVersion), korvane::product::vstVendorVersion(korvane::product::kVersion));
}

// The near misses each rule out a looser comparison: "plugassend" one that ignores case, "x2in2ou"
// and "" a prefix match, "x2in2out " and "plugAsSendX" a match that stops at the known text's end,
// "2in2out" a substring search. The refusal is -1, a definite no in VST, where 0 would mean "don't
// know".
TEST(Identity, CanDoMatchesWholeTextsOnly) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    struct Case {
        const char* text;
        VstIntPtr answer;
    } cases[] = {
        {"plugAsChannelInsert", 1},  {"plugAsSend", 1},   {"x2in2out", 1},   {"2in2out", -1},
        {"plugassend", -1},          {"x2in2ou", -1},     {"x2in2out ", -1}, {"", -1},
        {"receiveVstMidiEvent", -1}, {"plugAsSendX", -1},
    };
    for (const Case& c : cases) {
        // The dispatcher takes a mutable pointer, so the literal is copied first. For the empty
        // case &text[0] is the address of the terminating zero, which is valid to pass.
        std::string text = c.text;
        EXPECT_EQ(plugin->dispatch(effCanDo, 0, 0, &text[0]), c.answer) << '"' << c.text << '"';
    }
}

// What a host sends to open, configure, start, stop and close an instance:
// the answers of a plain base, and no request for MIDI since canDo says no.
TEST(BaseOpcodes, LifecycleAnswersAndUnknownOpcodes) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    // Cleared after opening, so the MIDI count below covers only what the plug-in asks during the
    // lifecycle calls.
    vsthost::hostState().opcodesSeen.clear();
    EXPECT_EQ(plugin->dispatch(effOpen), 0);
    EXPECT_EQ(plugin->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f), 0);
    EXPECT_EQ(plugin->dispatch(effSetBlockSize, 0, 512), 0);
    EXPECT_EQ(plugin->dispatch(effMainsChanged, 0, 1), 0);
    EXPECT_EQ(plugin->dispatch(effMainsChanged, 0, 0), 0);
    // The record reports no programs, so 3 names none; the call is still answered with 0 and the
    // current program stays 0.
    EXPECT_EQ(plugin->dispatch(effSetProgram, 0, 3), 0);
    EXPECT_EQ(plugin->dispatch(effGetProgram), 0);
    const auto& seen = vsthost::hostState().opcodesSeen;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), audioMasterWantMidi), 0);
    // The enumerators are converted to VstInt32 because a braced list in a range-for needs one
    // element type, and enumerators mixed with plain integers would not compile.
    for (VstInt32 opcode : {VstInt32{effEditGetRect}, VstInt32{effEditOpen}, VstInt32{effProcessEvents},
                            VstInt32{effGetTailSize}, 60, 99, 1000, -1})
        EXPECT_EQ(plugin->dispatch(opcode), 0) << opcode;
    EXPECT_EQ(plugin->close(), 1);
}

// Every opcode a host may send, answered as the platform's base class
// answers it where the plug-in does not say otherwise: parameters can be
// automated, no tail size, no typed values, no speaker arrangement of its
// own, no bypass, precision or MIDI channels, and the deprecated opcodes'
// fixed answers. Called in table order on one instance, each with a zeroed
// buffer where the opcode takes one.
TEST(BaseOpcodes, EveryOpcodeAnswersAsThePlatformBase) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    struct Case {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        bool buffer;
        VstIntPtr answer;
    };
    // Order matters, since all rows run on one instance and state carries over:
    // effSetSpeakerArrangement, for example, runs before effGetSpeakerArrangement. Three answers
    // are less obvious: effGetChunk gives 16, the size of four 4-byte floats;
    // effSetTotalSampleToProcess returns the value it was given; effCanDo sees the zeroed buffer
    // as an empty text and says -1. effClose has no row because it would end the instance the
    // later rows need.
    const Case cases[] = {
        {effOpen, 0, 0, false, 0},
        {effSetProgram, 0, 0, false, 0},
        {effGetProgram, 0, 0, false, 0},
        {effSetProgramName, 0, 0, true, 0},
        {effGetProgramName, 0, 0, true, 0},
        {effGetParamLabel, 0, 0, true, 0},
        {effGetParamDisplay, 0, 0, true, 0},
        {effGetParamName, 0, 0, true, 0},
        {effGetVu, 0, 0, false, 0},
        {effSetSampleRate, 0, 0, false, 0},
        {effSetBlockSize, 0, 512, false, 0},
        {effMainsChanged, 0, 1, false, 0},
        {effEditGetRect, 0, 0, true, 0},
        {effEditOpen, 0, 0, false, 0},
        {effEditClose, 0, 0, false, 0},
        {effEditDraw, 0, 0, true, 0},
        {effEditMouse, 0, 0, false, 0},
        {effEditKey, 0, 0, false, 0},
        {effEditIdle, 0, 0, false, 0},
        {effEditTop, 0, 0, false, 0},
        {effEditSleep, 0, 0, false, 0},
        {effIdentify, 0, 0, false, 0x4E764566},  // 'NvEf'
        {effGetChunk, 0, 0, true, 16},
        {effSetChunk, 0, 0, false, 0},
        {effProcessEvents, 0, 0, false, 0},
        {effCanBeAutomated, 0, 0, false, 1},
        {effCanBeAutomated, 1, 0, false, 1},
        {effCanBeAutomated, 2, 0, false, 1},
        {effCanBeAutomated, 3, 0, false, 1},
        {effString2Parameter, 0, 0, true, 0},
        {effGetNumProgramCategories, 0, 0, false, 1},
        {effGetProgramNameIndexed, 0, 0, true, 0},
        {effCopyProgram, 0, 0, false, 0},
        {effConnectInput, 0, 1, false, 1},
        {effConnectOutput, 1, 1, false, 1},
        {effGetInputProperties, 0, 0, true, 0},
        {effGetOutputProperties, 0, 0, true, 0},
        {effGetPlugCategory, 0, 0, false, 1},
        {effGetCurrentPosition, 0, 0, false, 0},
        {effGetDestinationBuffer, 0, 0, false, 0},
        {effOfflineNotify, 0, 0, true, 0},
        {effOfflinePrepare, 0, 0, true, 0},
        {effOfflineRun, 0, 0, true, 0},
        {effProcessVarIo, 0, 0, true, 0},
        {effSetSpeakerArrangement, 0, 0, true, 0},
        {effSetBlockSizeAndSampleRate, 0, 512, false, 1},
        {effSetBypass, 0, 1, false, 0},
        {effGetEffectName, 0, 0, true, 1},
        {effGetErrorText, 0, 0, true, 0},
        {effGetVendorString, 0, 0, true, 1},
        {effGetProductString, 0, 0, true, 1},
        {effGetVendorVersion, 0, 0, false, korvane::product::vstVendorVersion(korvane::product::kVersion)},
        {effVendorSpecific, 0, 0, false, 0},
        {effCanDo, 0, 0, true, -1},
        {effGetTailSize, 0, 0, false, 0},
        {effIdle, 0, 0, false, 0},
        {effGetIcon, 0, 0, false, 0},
        {effSetViewPosition, 0, 0, false, 0},
        {effGetParameterProperties, 0, 0, true, 0},
        {effKeysRequired, 0, 0, false, 1},
        {effGetVstVersion, 0, 0, false, 2400},
        {effEditKeyDown, 0, 0, false, 0},
        {effEditKeyUp, 0, 0, false, 0},
        {effSetEditKnobMode, 0, 0, false, 0},
        {effGetMidiProgramName, 0, 0, true, 0},
        {effGetCurrentMidiProgram, 0, 0, true, -1},
        {effGetMidiProgramCategory, 0, 0, true, 0},
        {effHasMidiProgramsChanged, 0, 0, false, 0},
        {effGetMidiKeyName, 0, 0, true, 0},
        {effBeginSetProgram, 0, 0, false, 0},
        {effEndSetProgram, 0, 0, false, 0},
        {effGetSpeakerArrangement, 0, 0, true, 0},
        {effShellGetNextPlugin, 0, 0, true, 0},
        {effStartProcess, 0, 0, false, 0},
        {effStopProcess, 0, 0, false, 0},
        {effSetTotalSampleToProcess, 0, 44100, false, 44100},
        {effSetPanLaw, 0, 0, false, 0},
        {effBeginLoadBank, 0, 0, true, 0},
        {effBeginLoadProgram, 0, 0, true, 0},
        {effSetProcessPrecision, 0, 1, false, 0},
        {effGetNumMidiInputChannels, 0, 0, false, 0},
        {effGetNumMidiOutputChannels, 0, 0, false, 0},
    };
    // Every opcode but effClose, each at least once.
    for (VstInt32 opcode = 0; opcode <= effGetNumMidiOutputChannels; ++opcode)
        EXPECT_TRUE(opcode == effClose ||
                    std::any_of(std::begin(cases), std::end(cases), [&](const Case& c) { return c.opcode == opcode; }))
            << opcode;
    for (const Case& c : cases) {
        // A fresh zeroed buffer for each row keeps one opcode's output from becoming the next
        // one's input. It is aligned to 8 because effGetChunk stores a pointer in it.
        alignas(8) char buffer[512] = {};
        // The two opcodes that set a sample rate get a real one, 44100, in the float argument; the
        // others get 0.
        EXPECT_EQ(plugin->dispatch(
                      c.opcode, c.index, c.value, c.buffer ? buffer : nullptr,
                      c.opcode == effSetBlockSizeAndSampleRate || c.opcode == effSetSampleRate ? 44100.0f : 0.0f),
                  c.answer)
            << "opcode " << c.opcode << ", index " << c.index;
    }
    // The speaker arrangement asked: both of the host's pointers cleared.
    char arrangement[8];
    // Both pointers start non-null, with the array serving only as an address, so finding null
    // afterwards proves that the plug-in wrote them. One travels by address in the value argument,
    // the other in the pointer argument.
    void* input = arrangement;
    void* output = arrangement;
    EXPECT_EQ(plugin->dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output), 0);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(output, nullptr);
}

// The deprecated opcode that sets block size and sample rate at once sets
// the rate as effSetSampleRate does: the same bits at 48 kHz.
TEST(BaseOpcodes, BlockSizeAndSampleRateAtOnceSetsTheRate) {
    vsthost::PluginLibrary::instance();  // loaded before the C library is seeded
    // Instances draw their noise seeds from rand(), so the generator is reset before each opening.
    // Without that, the outputs would differ in their noise and the bit comparison would fail even
    // at equal rates.
    std::srand(77);
    auto once = Plugin::open();
    std::srand(77);
    auto apart = Plugin::open();
    ASSERT_TRUE(once && apart);
    EXPECT_EQ(once->dispatch(effSetBlockSizeAndSampleRate, 0, 256, nullptr, 48000.0f), 1);
    apart->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    apart->dispatch(effSetBlockSize, 0, 256);
    const VstInt32 frames = 4096;
    const size_t bytes = frames * sizeof(float);
    // The same signal seed and level give all three instances identical input.
    vsthost::StereoBuffers a(frames, 5, 0.8f), b(frames, 5, 0.8f), at44k(frames, 5, 0.8f);
    std::srand(77);
    // Never given a rate, this instance runs at the base's 44100 and serves as the contrast.
    auto unchanged = Plugin::open();
    ASSERT_TRUE(unchanged);
    for (Plugin* p : {once.get(), apart.get(), unchanged.get()}) {
        // The default controls bypass the processor, so the threshold is lowered to 0.1 to make
        // the rate-dependent stages work on the signal.
        p->setParameter(0, 0.1f);
        p->setParameter(1, 0.0f);
    }
    once->process(a.in, a.out, frames);
    apart->process(b.in, b.out, frames);
    unchanged->process(at44k.in, at44k.out, frames);
    EXPECT_EQ(std::memcmp(a.outL.data(), b.outL.data(), bytes), 0);
    EXPECT_EQ(std::memcmp(a.outR.data(), b.outR.data(), bytes), 0);
    // Without this check the two equalities above would also hold if both opcodes ignored the
    // rate.
    EXPECT_NE(std::memcmp(a.outL.data(), at44k.outL.data(), bytes), 0) << "the rate changes the sound";
}

}  // namespace
