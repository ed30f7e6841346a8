// Mono and multichannel files through korvane-render's mono engine equal
// the core's mono processor run on the same samples with the same seeds.
#include <sndfile.h>

#include "controls.h"
#include "reference_render.h"
#include "render_test_support.h"
#include "sound_files.h"
#include "tool_runner.h"

namespace korvane::testing {
namespace {

struct MonoCase {
    const char* name;
    int channels;
    int sampleRate;
    int64_t frames;
    std::vector<std::string> args;  // besides INPUT OUTPUT
    ControlSet controls;            // what the engine must use
    unsigned seed;                  // 1 when --seed is not given: the C library's default
    int blockSize;
};

void PrintTo(const MonoCase& c, std::ostream* os) { *os << c.name; }

class MonoEngineRender : public ::testing::TestWithParam<MonoCase> {};

TEST_P(MonoEngineRender, EqualsCoreProcessingBitForBit) {
    const MonoCase& c = GetParam();
    TempFolder dir;
    Sound in;
    in.channels = c.channels;
    in.sampleRate = c.sampleRate;
    in.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    in.samples = testSignal(c.channels, c.frames, c.sampleRate, 99);
    writeSound(dir / "in.wav", in);

    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--quiet", dir / "in.wav", dir / "out.wav"});
    const ToolResult r = runTool(kRenderTool, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::to_string(c.frames) + " frames"), std::string::npos) << r.out;

    const Sound out = readSound(dir / "out.wav");
    EXPECT_EQ(out.channels, c.channels);
    EXPECT_EQ(out.sampleRate, c.sampleRate);
    EXPECT_EQ(out.format, in.format);
    const std::vector<float> expected =
        referenceMono(samplesAs<float>(in.samples), c.channels, c.sampleRate, c.controls, c.seed, c.blockSize);
    EXPECT_TRUE(sameBits(samplesAs<float>(out.samples), expected));
}

INSTANTIATE_TEST_SUITE_P(Files, MonoEngineRender,
                         ::testing::Values(
                             // Odd length and block: the last block is short.
                             MonoCase{"Mono",
                                      1,
                                      44100,
                                      30011,
                                      {"--thresh", "0.25", "--attack", "0.4", "--release", "0.3", "--inv-wet", "0.9",
                                       "--seed", "5", "--block", "300"},
                                      {0.25f, 0.4f, 0.3f, 0.9f},
                                      5,
                                      300},
                             // Six channels, inverse mode with some dry signal; every channel its own state.
                             MonoCase{"SixChannels",
                                      6,
                                      48000,
                                      24000,
                                      {"--thresh", "0.15", "--inv-wet", "0.3", "--seed", "42"},
                                      {0.15f, kDefaultControls.B, kDefaultControls.C, 0.3f},
                                      42,
                                      512},
                             // A stereo file forced through the mono engine, without --seed.
                             MonoCase{"StereoAsMono",
                                      2,
                                      96000,
                                      20000,
                                      {"--engine", "mono", "--thresh", "0.5", "--release=0.1"},
                                      {0.5f, kDefaultControls.B, 0.1f, kDefaultControls.D},
                                      1,
                                      512}),
                         [](const ::testing::TestParamInfo<MonoCase>& c) { return std::string(c.param.name); });

// A saved state restores with the clamp and options override it; the state
// written back is the one the engine used.
TEST(MonoEngineRender, ChunkRestoredThenOptionsApplied) {
    TempFolder dir;
    Sound in;
    in.channels = 1;
    in.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    in.samples = testSignal(1, 9000, 48000, 3);
    writeSound(dir / "in.wav", in);
    // -1, 2, 0.5, 0.75 as little-endian floats: restored as 0, 1, 0.5, 0.75.
    writeBytes(dir / "state.bin", std::string("\x00\x00\x80\xbf\x00\x00\x00\x40\x00\x00\x00\x3f\x00\x00\x40\x3f", 16));
    const ToolResult r = runTool(kRenderTool, {"--chunk", dir / "state.bin", "--release", "0.125", "--save-chunk",
                                               dir / "saved.bin", "--seed", "8", dir / "in.wav", dir / "out.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    const ControlSet used{0.0f, 1.0f, 0.125f, 0.75f};
    EXPECT_TRUE(sameBits(samplesAs<float>(readSound(dir / "out.wav").samples),
                         referenceMono(samplesAs<float>(in.samples), 1, 48000, used, 8, 512)));
    EXPECT_EQ(readBytes(dir / "saved.bin"),
              std::string("\x00\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x00\x3e\x00\x00\x40\x3f", 16));
}

}  // namespace
}  // namespace korvane::testing
