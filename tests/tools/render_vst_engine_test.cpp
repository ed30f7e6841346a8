// Stereo files through korvane-render and the built Korvane.so equal the
// core's stereo processor on the same samples with the same seeds: the
// 32-bit path for float files, the 64-bit path with --double.
#include <sndfile.h>

#include "controls.h"
#include "reference_render.h"
#include "render_test_support.h"
#include "sound_files.h"
#include "tool_runner.h"

namespace korvane::testing {
namespace {

// One render and the result expected of it. The args and the fields after them describe the same
// settings twice, once for the program and once for the reference, so a change to one side needs
// the same change to the other.
struct StereoCase {
    const char* name;
    // A libsndfile format: container and sample type combined. The output must have the same one.
    int format;
    int sampleRate;
    int64_t frames;
    std::vector<std::string> args;  // besides INPUT OUTPUT
    ControlSet controls;            // what the plug-in must use
    // Must be 1 when args has no --seed, as in ChunkThenOption.
    unsigned seed;
    int blockSize;
    // Selects the sample width of the reference and must be true exactly when args contains
    // --double.
    bool useDouble;
};

// Makes GoogleTest print the case name in failure messages instead of the raw bytes of the struct.
void PrintTo(const StereoCase& c, std::ostream* os) { *os << c.name; }

class VstEngineRender : public ::testing::TestWithParam<StereoCase> {};

// Renders a generated stereo signal with the tool, then checks three things: the file format is
// kept, the samples match the reference bit for bit, and the saved state holds the expected
// controls.
TEST_P(VstEngineRender, EqualsCoreProcessingBitForBit) {
    const StereoCase& c = GetParam();
    TempFolder dir;
    Sound in;
    in.sampleRate = c.sampleRate;
    in.format = c.format;
    in.samples = testSignal(2, c.frames, c.sampleRate, 17);
    writeSound(dir / "in.wav", in);
    // The length 16 is required: the bytes contain zeros, and a constructor without a length would
    // stop at the first one. The file is written for every case but loaded only where args name
    // STATE.
    writeBytes(dir / "state.bin", std::string("\x00\x00\x80\x3e\x00\x00\x00\x3f\xcd\xcc\xcc\x3e\x9a\x99\x99\x3e", 16));

    std::vector<std::string> args;
    // The case table is built before the temporary folder exists, so it holds the word STATE,
    // which is replaced here by the real path.
    for (std::string a : c.args) args.push_back(a == "STATE" ? dir / "state.bin" : a);
    args.insert(args.end(), {"--save-chunk", dir / "saved.bin", dir / "in.wav", dir / "out.wav"});
    const ToolResult r = runTool(kRenderTool, args);
    ASSERT_EQ(r.status, 0) << r.err;

    const Sound out = readSound(dir / "out.wav");
    EXPECT_EQ(out.format, in.format);
    // With --double the samples are compared as they are. Otherwise the input is narrowed to float
    // before the reference processes it, because narrowing only the result would round at a
    // different point and could change bits.
    if (c.useDouble)
        EXPECT_TRUE(sameBits(out.samples, referenceStereo(in.samples, static_cast<float>(c.sampleRate), c.controls,
                                                          c.seed, c.blockSize)));
    else
        EXPECT_TRUE(sameBits(samplesAs<float>(out.samples),
                             referenceStereo(samplesAs<float>(in.samples), static_cast<float>(c.sampleRate), c.controls,
                                             c.seed, c.blockSize)));
    // The plug-in's own saved state holds the controls it rendered with.
    std::string expectedState(16, '\0');
    // The state is the controls as consecutive 4-byte floats, control i at byte 4 * i, so Release
    // (control 2) fills bytes 8 to 11. The 16-byte buffer has room for four controls; a fifth
    // would need it enlarged.
    for (int i = 0; i < kNumControls; ++i) {
        const float v = controlValue(c.controls, i);
        std::memcpy(&expectedState[4 * i], &v, 4);  // little-endian machine
    }
    // This also shows that options win over a restored state: ChunkThenOption must save 0.9 for
    // Release, not the 0.4 it loaded. OutOfRangeValues must save -0.5 and 1.5 unclamped.
    EXPECT_EQ(readBytes(dir / "saved.bin"), expectedState);
}

// The lengths cover both full and short last blocks: 60001 frames in blocks of 256 are 234 blocks
// and 97 frames over, while 50000 in blocks of 1000 divide evenly. Cases without --block expect
// 512. Controls not set by args or state take their value from kDefaultControls.
INSTANTIATE_TEST_SUITE_P(Files, VstEngineRender,
                         ::testing::Values(StereoCase{"Float32",
                                                      SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                                      48000,
                                                      60001,
                                                      {"--thresh", "0.3", "--attack", "0.2", "--release", "0.6",
                                                       "--inv-wet", "0.8", "--seed", "7", "--block", "256"},
                                                      {0.3f, 0.2f, 0.6f, 0.8f},
                                                      7,
                                                      256,
                                                      false},
                                           StereoCase{"Float64Double",
                                                      SF_FORMAT_WAV | SF_FORMAT_DOUBLE,
                                                      44100,
                                                      50000,
                                                      {"--double", "--thresh", "0.2", "--attack", "0.7", "--seed", "11",
                                                       "--block", "1000"},
                                                      {0.2f, 0.7f, kDefaultControls.C, kDefaultControls.D},
                                                      11,
                                                      1000,
                                                      true},
                                           // 0.25, 0.5, 0.4, 0.3 restored, then Release overridden; no --seed.
                                           StereoCase{"ChunkThenOption",
                                                      SF_FORMAT_AIFF | SF_FORMAT_FLOAT,
                                                      32000,
                                                      40000,
                                                      {"--chunk", "STATE", "--release", "0.9"},
                                                      {0.25f, 0.5f, 0.9f, 0.3f},
                                                      1,
                                                      512,
                                                      false},
                                           // Out of range: stored and used unchanged, as a host's setParameter would.
                                           StereoCase{"OutOfRangeValues",
                                                      SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                                      48000,
                                                      10000,
                                                      {"--thresh", "-0.5", "--release", "1.5", "--seed", "2"},
                                                      {-0.5f, kDefaultControls.B, 1.5f, kDefaultControls.D},
                                                      2,
                                                      512,
                                                      false}),
                         [](const ::testing::TestParamInfo<StereoCase>& c) { return std::string(c.param.name); });

// An out-of-range value is reported on the error stream but does not fail the run, so the status
// stays 0.
TEST(VstEngineRender, WarnsAboutValuesOutsideTheRange) {
    TempFolder dir;
    Sound in;
    in.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    in.samples = testSignal(2, 1000, 48000, 1);
    writeSound(dir / "in.wav", in);
    const ToolResult r = runTool(kRenderTool, {"--release", "1.5", dir / "in.wav", dir / "out.wav"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning: --release 1.5 is outside 0 to 1"), std::string::npos) << r.err;
}

// Default Thresh bypasses: every sample at or above the guard's limit
// comes out bit-identical through the 32-bit path.
TEST(VstEngineRender, DefaultsPassAudioThrough) {
    // No control is given, so the run depends on the defaults alone.
    TempFolder dir;
    Sound in;
    in.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    in.samples = testSignal(2, 20000, 48000, 5);
    for (double& s : in.samples)
        if (s == 0.0) s = 0.5;  // no samples for the guard to replace
    writeSound(dir / "in.wav", in);
    ASSERT_EQ(runTool(kRenderTool, {dir / "in.wav", dir / "out.wav"}).status, 0);
    // Compared as doubles without narrowing, although the file stores 32-bit floats. This can hold
    // only while each input sample is exactly representable as a float, as the 0.5 put in above
    // is.
    EXPECT_TRUE(sameBits(readSound(dir / "out.wav").samples, in.samples));
}

// The samples stay empty, so the input is a header without audio. Thresh is set because its
// default would bypass the processing. The output must still be a valid file with the input's
// channel count and format, even though no block of audio was there to process.
TEST(VstEngineRender, ZeroLengthInputGivesZeroLengthOutput) {
    TempFolder dir;
    Sound in;
    in.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    writeSound(dir / "in.wav", in);
    const ToolResult r = runTool(kRenderTool, {"--thresh", "0.2", dir / "in.wav", dir / "out.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Sound out = readSound(dir / "out.wav");
    EXPECT_EQ(out.frames(), 0);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.format, in.format);
}

}  // namespace
}  // namespace korvane::testing
