// Saved state: the 16-byte chunk, its restore clamp, and what a restore
// leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "vst_test_host.h"

namespace {

using vsthost::Plugin;
using Bytes = std::vector<unsigned char>;

Bytes chunkOf(std::initializer_list<float> values) {
    Bytes bytes;
    for (float v : values) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    }
    return bytes;
}

class Chunk : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = Plugin::open();
        ASSERT_TRUE(plugin);
    }
    std::unique_ptr<Plugin> plugin;
};

TEST_F(Chunk, NewInstanceSavesItsDefaultsForBankAndProgram) {
    const Bytes expected = {0x00, 0x00, 0x80, 0x3F, 0x81, 0x95, 0xC3, 0x3E,
                            0x3F, 0x35, 0x1E, 0x3F, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(plugin->getChunk(false), expected);
    EXPECT_EQ(plugin->getChunk(true), expected);
}

TEST_F(Chunk, RestoreClampsToTheUnitRangeAndKeepsTheProgramName) {
    std::string name = "Live";
    plugin->dispatch(effSetProgramName, 0, 0, &name[0]);
    const Bytes saved = chunkOf({-1.0f, 2.0f, 0.5f, 0.75f});
    EXPECT_EQ(plugin->setChunk(saved.data(), 16), 0);
    EXPECT_EQ(plugin->getParameter(0), 0.0f);
    EXPECT_EQ(plugin->getParameter(1), 1.0f);
    EXPECT_EQ(plugin->getParameter(2), 0.5f);
    EXPECT_EQ(plugin->getParameter(3), 0.75f);
    EXPECT_EQ(plugin->getChunk(), chunkOf({0.0f, 1.0f, 0.5f, 0.75f}));
    EXPECT_EQ(plugin->textCall(effGetProgramName).substr(0, 5), std::string("Live\0", 5));

    // -0.0 and NaN pass the clamp unchanged; infinities are clamped.
    const float inf = std::numeric_limits<float>::infinity();
    const Bytes odd = chunkOf({-0.0f, std::nanf(""), inf, -inf});
    plugin->setChunk(odd.data(), 16, true);
    EXPECT_TRUE(std::signbit(plugin->getParameter(0)));
    EXPECT_TRUE(std::isnan(plugin->getParameter(1)));
    EXPECT_EQ(plugin->getParameter(2), 1.0f);
    EXPECT_EQ(plugin->getParameter(3), 0.0f);
}

TEST_F(Chunk, ChunkMovesBetweenInstances) {
    plugin->setParameter(0, 0.125f);
    plugin->setParameter(3, 0.3f);
    const Bytes saved = plugin->getChunk();
    auto other = Plugin::open();
    ASSERT_TRUE(other);
    other->setChunk(saved.data(), static_cast<VstIntPtr>(saved.size()));
    EXPECT_EQ(other->getChunk(), saved);
}

// A longer chunk gives its first 16 bytes; a shorter one, a negative count or
// no data leave every control as it was. Nothing past the count is read
// (checked under AddressSanitizer: the data sits at the end of its block).
TEST_F(Chunk, OnlyTheHostsByteCountIsRead) {
    const Bytes before = plugin->getChunk();
    Bytes longer = chunkOf({0.5f, 0.25f, 0.125f, 0.0625f, 9.0f});
    plugin->setChunk(longer.data(), static_cast<VstIntPtr>(longer.size()));
    EXPECT_EQ(plugin->getChunk(), chunkOf({0.5f, 0.25f, 0.125f, 0.0625f}));
    plugin->setChunk(before.data(), 16);

    const Bytes full = chunkOf({0.0f, 0.0f, 0.0f, 0.0f});
    for (VstIntPtr size : {0, 1, 4, 8, 15}) {
        std::unique_ptr<unsigned char[]> exact(new unsigned char[static_cast<size_t>(size)]);
        std::memcpy(exact.get(), full.data(), static_cast<size_t>(size));
        EXPECT_EQ(plugin->setChunk(exact.get(), size), 0);
        EXPECT_EQ(plugin->getChunk(), before) << size;
    }
    EXPECT_EQ(plugin->setChunk(full.data(), -16), 0);
    EXPECT_EQ(plugin->setChunk(nullptr, 16), 0);
    EXPECT_EQ(plugin->getChunk(), before);
    // A host that gives no place for the chunk's address gets no chunk.
    EXPECT_EQ(plugin->dispatch(effGetChunk, 0, 0, nullptr), 0);
}

// The buffer handed out stays valid and unchanged until the next getChunk.
TEST_F(Chunk, BufferStaysValidUntilTheNextGetChunk) {
    void* first = nullptr;
    ASSERT_EQ(plugin->dispatch(effGetChunk, 0, 0, &first), 16);
    plugin->setParameter(0, 0.5f);
    EXPECT_EQ(Bytes(static_cast<unsigned char*>(first), static_cast<unsigned char*>(first) + 16),
              chunkOf({1.0f, 0.382f, 0.618f, 1.0f}));
    void* second = nullptr;
    ASSERT_EQ(plugin->dispatch(effGetChunk, 0, 0, &second), 16);
    EXPECT_EQ(Bytes(static_cast<unsigned char*>(second), static_cast<unsigned char*>(second) + 16),
              chunkOf({0.5f, 0.382f, 0.618f, 1.0f}));
}

}  // namespace
