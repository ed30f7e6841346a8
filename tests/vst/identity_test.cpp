// Entry, AEffect record, identity texts, canDo and the base's opcodes, seen
// from a host.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "product_identity.h"
#include "vst_test_host.h"

namespace {

using vsthost::padded;
using vsthost::Plugin;

TEST(Entry, HostAnsweringVersionZeroGetsNoInstance) {
    vsthost::hostState().versionAnswer = 0;
    EXPECT_EQ(Plugin::open("VSTPluginMain"), nullptr);
    EXPECT_EQ(Plugin::open("main"), nullptr);
    vsthost::hostState().versionAnswer = 2400;
}

TEST(Entry, BothExportNamesGiveSeparateInstancesWithTheSameIdentity) {
    vsthost::hostState().opcodesSeen.clear();
    auto first = Plugin::open("VSTPluginMain");
    auto second = Plugin::open("main");
    ASSERT_TRUE(first && second);
    // The entry asks the host for its version before creating anything.
    ASSERT_FALSE(vsthost::hostState().opcodesSeen.empty());
    EXPECT_EQ(vsthost::hostState().opcodesSeen.front(), audioMasterVersion);
    EXPECT_NE(&first->effect(), &second->effect());
    EXPECT_NE(first->effect().object, second->effect().object);
    EXPECT_EQ(first->textCall(effGetEffectName), second->textCall(effGetEffectName));
    first->setParameter(0, 0.25f);
    EXPECT_EQ(second->getParameter(0), 1.0f);
}

TEST(Entry, RecordFields) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    const AEffect& e = plugin->effect();
    EXPECT_EQ(e.magic, 0x56737450);  // 'VstP'
    EXPECT_EQ(e.numPrograms, 0);
    EXPECT_EQ(e.numParams, 4);
    EXPECT_EQ(e.numInputs, 2);
    EXPECT_EQ(e.numOutputs, 2);
    EXPECT_EQ(e.flags, 0x1030);
    EXPECT_EQ(e.uniqueID, 0x6B72766E);
    EXPECT_EQ(e.version, 1);
    EXPECT_EQ(e.initialDelay, 0);
    EXPECT_EQ(e.ioRatio, 1.0f);
    EXPECT_TRUE(e.dispatcher && e.process && e.setParameter && e.getParameter && e.processReplacing &&
                e.processDoubleReplacing);
    EXPECT_EQ(e.user, nullptr);
}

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
        char buffer[80];
        EXPECT_EQ(plugin->dispatch(c.opcode, 0, 0, buffer), 1) << c.opcode;
    }
}

TEST(Identity, NumbersAndCategory) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->dispatch(effGetPlugCategory), 1);
    EXPECT_EQ(plugin->dispatch(effGetVstVersion), 2400);
}

// The vendor version is the product's version (the project version that
// names the packages) in VST 2.4's packing: 1000 for 1.0.0.
TEST(Identity, VendorVersionIsTheProductsVersion) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->dispatch(effGetVendorVersion), korvane::product::vstVendorVersion(korvane::product::kVersion));
}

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
        std::string text = c.text;
        EXPECT_EQ(plugin->dispatch(effCanDo, 0, 0, &text[0]), c.answer) << '"' << c.text << '"';
    }
}

// What a host sends to open, configure, start, stop and close an instance:
// the answers of a plain base, and no request for MIDI since canDo says no.
TEST(BaseOpcodes, LifecycleAnswersAndUnknownOpcodes) {
    auto plugin = Plugin::open();
    ASSERT_TRUE(plugin);
    vsthost::hostState().opcodesSeen.clear();
    EXPECT_EQ(plugin->dispatch(effOpen), 0);
    EXPECT_EQ(plugin->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f), 0);
    EXPECT_EQ(plugin->dispatch(effSetBlockSize, 0, 512), 0);
    EXPECT_EQ(plugin->dispatch(effMainsChanged, 0, 1), 0);
    EXPECT_EQ(plugin->dispatch(effMainsChanged, 0, 0), 0);
    EXPECT_EQ(plugin->dispatch(effSetProgram, 0, 3), 0);
    EXPECT_EQ(plugin->dispatch(effGetProgram), 0);
    const auto& seen = vsthost::hostState().opcodesSeen;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), audioMasterWantMidi), 0);
    for (VstInt32 opcode : {VstInt32{effEditGetRect}, VstInt32{effEditOpen}, VstInt32{effProcessEvents},
                            VstInt32{effGetTailSize}, 60, 99, 1000, -1})
        EXPECT_EQ(plugin->dispatch(opcode), 0) << opcode;
    EXPECT_EQ(plugin->close(), 1);
}

}  // namespace
