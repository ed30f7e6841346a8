// korvane-render hosts a VST 2.4 plug-in it did not build: the Debian
// package's stereo delay compensator, used only through its binary
// interface. Left at its defaults it passes audio through; with its delay
// set to a number of samples it delays both channels by exactly that.
#include <sndfile.h>
#include <unistd.h>

#include "render_test_support.h"
#include "sound_files.h"
#include "tool_runner.h"

namespace korvane::testing {
namespace {

const std::string kDelayPlugin = "/usr/lib/vst/lsp-plugins/comp-delay-stereo.so";

// The package's library keeps a few allocations past effClose; under
// LeakSanitizer that would fail the tool, so leak checking is off for it.
const std::vector<std::string> kEnvironment = {"ASAN_OPTIONS=detect_leaks=0"};

class ThirdPartyPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        if (toolsRunUnderEmulator())
            GTEST_SKIP() << kDelayPlugin << " is a library of the build machine, which this cross build's "
                         << "korvane-render cannot load";
        ASSERT_EQ(access(kDelayPlugin.c_str(), R_OK), 0)
            << kDelayPlugin << " is missing: scripts/setup.sh installs lsp-plugins-vst";
        in_.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        in_.samples = testSignal(2, 12000, 48000, 21);
        writeSound(dir_ / "in.wav", in_);
    }

    Sound render(std::vector<std::string> args) {
        args.insert(args.end(), {"--plugin", kDelayPlugin, dir_ / "in.wav", dir_ / "out.wav"});
        const ToolResult r = runTool(kRenderTool, args, kEnvironment);
        EXPECT_EQ(r.status, 0) << r.err;
        return readSound(dir_ / "out.wav");
    }

    TempFolder dir_;
    Sound in_;
};

TEST_F(ThirdPartyPlugin, DefaultsPassAudioThrough) {
    const Sound out = render({});
    EXPECT_TRUE(sameBits(out.samples, in_.samples));
}

// Its parameter 3 ("samp") is the delay in samples over 10000: 0.01 gives
// 100 samples. Small blocks make the delay span block boundaries.
TEST_F(ThirdPartyPlugin, DelaysBothChannelsBySampleCount) {
    const Sound out = render({"--param", "3=0.01", "--block", "64"});
    ASSERT_EQ(out.frames(), in_.frames());
    std::vector<double> expected(in_.samples.size(), 0.0);
    std::copy(in_.samples.begin(), in_.samples.end() - 2 * 100, expected.begin() + 2 * 100);
    EXPECT_TRUE(sameBits(out.samples, expected));
}

TEST_F(ThirdPartyPlugin, MissingDoublePathIsReported) {
    const ToolResult r =
        runTool(kRenderTool, {"--double", "--plugin", kDelayPlugin, dir_ / "in.wav", dir_ / "out.wav"}, kEnvironment);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no 64-bit processing"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace korvane::testing
