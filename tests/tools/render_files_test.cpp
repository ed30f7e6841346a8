// What korvane-render writes: the input's file format unless --format asks
// for another, empty files, replacing the input, and the plot.
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "render_test_support.h"
#include "sound_files.h"
#include "tool_runner.h"

namespace korvane::testing {
namespace {

Sound monoSound(int format, int64_t frames) {
    Sound s;
    s.channels = 1;
    s.sampleRate = 44100;
    s.format = format;
    s.samples = testSignal(1, frames, s.sampleRate, 4);
    return s;
}

struct FormatCase {
    const char* name;
    int inputFormat;
    std::vector<std::string> args;
    int outputFormat;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class RenderFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RenderFormat, KeepsOrChangesTheSampleEncoding) {
    const FormatCase& c = GetParam();
    TempFolder dir;
    writeSound(dir / "in", monoSound(c.inputFormat, 5000));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--thresh", "0.3", dir / "in", dir / "out"});
    const ToolResult r = runTool(kRenderTool, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Sound out = readSound(dir / "out");
    EXPECT_EQ(out.format, c.outputFormat);
    EXPECT_EQ(out.frames(), 5000);
    EXPECT_EQ(out.sampleRate, 44100);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RenderFormat,
    ::testing::Values(
        FormatCase{"FlacKept", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        FormatCase{"AiffKept", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, {}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        FormatCase{"ToPcm16", SF_FORMAT_WAV | SF_FORMAT_FLOAT, {"--format", "pcm16"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        FormatCase{"ToPcm24", SF_FORMAT_WAV | SF_FORMAT_FLOAT, {"--format=pcm24"}, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        FormatCase{
            "ToFloat64", SF_FORMAT_WAV | SF_FORMAT_PCM_16, {"--format", "float64"}, SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
        FormatCase{
            "ToFloat32", SF_FORMAT_WAV | SF_FORMAT_PCM_24, {"--format", "float32"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT}),
    [](const ::testing::TestParamInfo<FormatCase>& c) { return std::string(c.param.name); });

// Integer output clips samples beyond full scale rather than wrapping them.
TEST(RenderFormat, IntegerOutputClipsAtFullScale) {
    TempFolder dir;
    Sound in = monoSound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2000);
    for (size_t i = 0; i < in.samples.size(); ++i) in.samples[i] = (i % 2 ? 3.0 : -3.0);
    writeSound(dir / "in.wav", in);
    ASSERT_EQ(runTool(kRenderTool, {"--format", "pcm16", dir / "in.wav", dir / "out.wav"}).status, 0);
    const Sound out = readSound(dir / "out.wav");
    for (size_t i = 0; i < out.samples.size(); ++i)
        ASSERT_GT(out.samples[i] * in.samples[i] / 3.0, 0.999) << "at " << i;
}

// Same inputs and options give the same bytes, also a second later (float
// WAV files can carry the time of writing).
TEST(RenderFiles, SameRenderGivesSameBytes) {
    TempFolder dir;
    writeSound(dir / "in.wav", monoSound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 20000));
    const std::vector<std::string> opts = {"--thresh", "0.2", "--seed", "4"};
    std::vector<std::string> args = opts;
    args.insert(args.end(), {dir / "in.wav", dir / "first.wav"});
    ASSERT_EQ(runTool(kRenderTool, args).status, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    args.back() = dir / "second.wav";
    ASSERT_EQ(runTool(kRenderTool, args).status, 0);
    EXPECT_TRUE(readBytes(dir / "first.wav") == readBytes(dir / "second.wav"));
}

TEST(RenderFiles, ZeroLengthInputGivesZeroLengthOutput) {
    TempFolder dir;
    writeSound(dir / "in.wav", monoSound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0));
    const ToolResult r = runTool(kRenderTool, {"--plot", dir / "plot.svg", dir / "in.wav", dir / "out.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Sound out = readSound(dir / "out.wav");
    EXPECT_EQ(out.frames(), 0);
    EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_NE(readBytes(dir / "plot.svg").find("</svg>"), std::string::npos);
}

// With --overwrite the input is replaced by the rendered file, which was
// read whole from the intact input; no temporary file stays behind.
TEST(RenderFiles, OverwriteReplacesTheInputWithItsRender) {
    TempFolder dir;
    writeSound(dir / "a.wav", monoSound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 30000));
    const std::vector<std::string> opts = {"--thresh", "0.2", "--seed", "9", "--block", "64"};
    std::vector<std::string> args = opts;
    args.insert(args.end(), {dir / "a.wav", dir / "b.wav"});
    ASSERT_EQ(runTool(kRenderTool, args).status, 0);
    args = opts;
    args.insert(args.end(), {"--overwrite", dir / "a.wav", dir / "a.wav"});
    const ToolResult r = runTool(kRenderTool, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readBytes(dir / "a.wav") == readBytes(dir / "b.wav"));
    EXPECT_EQ(dir.entries().size(), 2u);
}

// An OUTPUT that is a link: the file it points to is replaced, the link stays.
TEST(RenderFiles, OutputThroughALinkReplacesItsTarget) {
    TempFolder dir;
    writeSound(dir / "in.wav", monoSound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1000));
    writeBytes(dir / "real.wav", "old");
    ASSERT_EQ(symlink("real.wav", (dir / "link.wav").c_str()), 0);
    const ToolResult r = runTool(kRenderTool, {dir / "in.wav", dir / "link.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(lstat((dir / "link.wav").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readSound(dir / "real.wav").frames(), 1000);
}

TEST(RenderFiles, PlotShowsLevelsInDbfsAndTheGainChange) {
    TempFolder dir;
    writeSound(dir / "in.wav", monoSound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100));
    const ToolResult r =
        runTool(kRenderTool, {"--thresh", "0.2", "--plot", dir / "p.svg", dir / "in.wav", dir / "out.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = readBytes(dir / "p.svg");
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    for (const char* part : {"level (dBFS", "gain change (dB)", "time (s)", "input", "output", "<polyline", "</svg>"})
        EXPECT_NE(svg.find(part), std::string::npos) << part;
}

TEST(RenderHelp, SaysTheDefaultThreshPassesAudioThrough) {
    const ToolResult r = runTool(kRenderTool, {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Thresh of 1.0 passes audio through unprocessed"), std::string::npos);
    for (const char* option :
         {"--thresh", "--attack", "--release", "--inv-wet", "--chunk", "--save-chunk", "--plugin", "--block",
          "--double", "--engine", "--seed", "--quiet", "--plot", "--format", "--overwrite"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace korvane::testing
