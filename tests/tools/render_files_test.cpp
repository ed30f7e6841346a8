// What korvane-render writes: the input's file format unless --format asks
// for another, empty files, replacing the input, and the plot.
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// Out-of-range controls make the core answer NaN. The tool keeps that
// answer but does not hide it: counted in the summary, warned about,
// written as 0 in integer files and as it is in float ones; --strict makes
// it a failure that writes nothing.
TEST(RenderFiles, NonFiniteOutputIsCountedAndWrittenAsDocumented) {
    TempFolder dir;
    writeSound(dir / "in.wav", monoSound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3000));
    const std::vector<std::string> nan = {"--thresh", "0.2", "--inv-wet", "2", "--seed", "3", "--quiet"};
    auto render = [&](std::vector<std::string> extra, const std::string& out) {
        std::vector<std::string> args = nan;
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {dir / "in.wav", dir / out});
        return runTool(kRenderTool, args);
    };
    const ToolResult asFloat = render({"--format", "float32"}, "float.wav");
    ASSERT_EQ(asFloat.status, 0) << asFloat.err;
    const Sound floats = readSound(dir / "float.wav");
    const auto count =
        std::count_if(floats.samples.begin(), floats.samples.end(), [](double x) { return !std::isfinite(x); });
    ASSERT_GT(count, 0);
    const std::string counted = std::to_string(count) + " output samples";
    EXPECT_NE(asFloat.out.find("; " + counted + " NaN or infinite"), std::string::npos) << asFloat.out;
    EXPECT_NE(asFloat.err.find("warning: " + dir / "float.wav" + ": " + counted +
                               " are NaN or infinite (kept as they are in float samples)"),
              std::string::npos)
        << asFloat.err;

    const ToolResult asInteger = render({}, "int.wav");
    ASSERT_EQ(asInteger.status, 0) << asInteger.err;
    EXPECT_NE(asInteger.err.find(counted + " are NaN or infinite (written as 0)"), std::string::npos) << asInteger.err;
    const Sound integers = readSound(dir / "int.wav");
    ASSERT_EQ(integers.samples.size(), floats.samples.size());
    for (size_t i = 0; i < floats.samples.size(); ++i) {
        if (!std::isfinite(floats.samples[i])) {
            ASSERT_EQ(integers.samples[i], 0.0) << i;
        }
    }

    writeBytes(dir / "strict.wav", "old");
    const ToolResult strict = render({"--strict"}, "strict.wav");
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find(counted + " are NaN or infinite; nothing was written (--strict)"), std::string::npos)
        << strict.err;
    EXPECT_EQ(readBytes(dir / "strict.wav"), "old");
}

// "-" is a file's name like any other, for INPUT and OUTPUT alike; standard
// input and output are never read or written (the runner's input is empty).
TEST(RenderFiles, DashIsAFileName) {
    TempFolder dir;
    writeSound(dir / "-", monoSound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1500));
    writeSound(dir / "in.wav", monoSound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 700));
    ChildSetup setup;
    setup.workingDirectory = dir.path();
    const ToolResult fromDash = runTool(kRenderTool, {"--quiet", "-", "from-dash.wav"}, setup);
    ASSERT_EQ(fromDash.status, 0) << fromDash.err;
    EXPECT_EQ(readSound(dir / "from-dash.wav").frames(), 1500);
    const ToolResult toDash = runTool(kRenderTool, {"--quiet", "in.wav", "-"}, setup);
    ASSERT_EQ(toDash.status, 0) << toDash.err;
    EXPECT_EQ(readSound(dir / "-").frames(), 700);
}

// libsndfile reads what a WAV or AIFF file holds, whatever its header
// says; where the two disagree the render says so, and goes on.
TEST(RenderFiles, InputThatDisagreesWithItsHeaderIsWarnedAbout) {
    const struct {
        const char* name;
        int format;
        // Changes the written file's bytes (the header is 44 bytes for WAV).
        std::string (*change)(std::string bytes);
        const char* warning;  // empty: none expected
    } cases[] = {
        {"WavCutMidData", SF_FORMAT_WAV | SF_FORMAT_PCM_16, [](std::string b) { return b.substr(0, 44 + 2 * 1234); },
         "the file ends before the audio its header states (1234 of 4000 frames); the render is that much shorter"},
        {"AiffCutMidData", SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
         [](std::string b) { return b.substr(0, b.size() - 1000); },
         "the file ends before the audio its header states (3500 of 4000 frames)"},
        // The data size says 1000 frames; the 3000 after them are not a chunk.
        {"WavHeaderClaimsLess", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         [](std::string b) {
             b.replace(40, 4, std::string("\xD0\x07\x00\x00", 4));
             return b;
         },
         "the file holds 6000 bytes more than its header states (a size that wrapped past 4 GiB?); only the stated "
         "1000 frames are rendered"},
        // RF64 states its sizes in ds64, the data chunk's own size is 0xFFFFFFFF.
        {"Rf64CutMidData", SF_FORMAT_RF64 | SF_FORMAT_PCM_16,
         [](std::string b) { return b.substr(0, b.size() - 1000); },
         "the file ends before the audio its header states (3500 of 4000 frames); the render is that much shorter"},
        {"Rf64AsWritten", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, [](std::string b) { return b; }, ""},
        // A chunk after the data is no cause for a warning.
        {"WavWithTrailingChunk", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         [](std::string b) { return b + std::string("LIST\x04\x00\x00\x00INFO", 12); }, ""},
        {"WavAsWritten", SF_FORMAT_WAV | SF_FORMAT_PCM_16, [](std::string b) { return b; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        writeSound(dir / "in", monoSound(c.format, 4000));
        writeBytes(dir / "in", c.change(readBytes(dir / "in")));
        const ToolResult r = runTool(kRenderTool, {"--quiet", dir / "in", dir / "out"});
        ASSERT_EQ(r.status, 0) << r.err;
        if (*c.warning == '\0') {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find("korvane-render: warning: " + dir / "in" + ": " + c.warning), std::string::npos)
                << r.err;
        }
    }
}

// A stream (here a FIFO) has no length known ahead: its WAV output is
// written as RF64 that ends as plain WAV while small, with the same samples
// as a render of the same file.
TEST(RenderFiles, StreamedInputGivesTheSameSamples) {
    TempFolder dir;
    writeSound(dir / "file.wav", monoSound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 20000));
    const std::vector<std::string> opts = {"--thresh", "0.3", "--seed", "5", "--quiet"};
    std::vector<std::string> args = opts;
    args.insert(args.end(), {dir / "file.wav", dir / "from-file.wav"});
    ASSERT_EQ(runTool(kRenderTool, args).status, 0);

    FifoFeed feed(dir / "stream.wav");
    args = opts;
    args.insert(args.end(), {dir / "stream.wav", dir / "from-stream.wav"});
    ToolProcess tool(kRenderTool, args);
    ASSERT_TRUE(feed.connect());
    ASSERT_TRUE(feed.write(readBytes(dir / "file.wav")));
    feed.close();
    const ToolResult r = tool.wait();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(dir / "from-stream.wav").substr(0, 4), "RIFF");
    EXPECT_TRUE(sameBits(readSound(dir / "from-stream.wav").samples, readSound(dir / "from-file.wav").samples));
}

TEST(RenderHelp, SaysTheDefaultThreshPassesAudioThrough) {
    const ToolResult r = runTool(kRenderTool, {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Thresh of 1.0 passes audio through unprocessed"), std::string::npos);
    for (const char* option :
         {"--thresh", "--attack", "--release", "--inv-wet", "--chunk", "--save-chunk", "--plugin", "--block",
          "--double", "--engine", "--seed", "--quiet", "--plot", "--format", "--overwrite", "--strict"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace korvane::testing
