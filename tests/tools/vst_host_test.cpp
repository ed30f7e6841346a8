// korvane-render as the host of a plug-in that misbehaves: it writes no
// more than a plug-in's buffer holds, and does not read a saved state whose
// claimed size is beyond reason.
#include <sndfile.h>

#include "render_test_support.h"
#include "sound_files.h"
#include "tool_runner.h"

namespace korvane::testing {
namespace {

class MisbehavingPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        Sound in;
        in.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        in.samples = testSignal(2, 2000, 48000, 8);
        writeSound(dir_ / "in.wav", in);
    }

    ToolResult render(const char* fault, std::vector<std::string> args) {
        ChildSetup setup;
        setup.environment = {std::string("KORVANE_TEST_PLUGIN_FAULT=") + fault};
        args.insert(args.begin(), {"--plugin", KORVANE_MISBEHAVING_PLUGIN});
        args.insert(args.end(), {dir_ / "in.wav", dir_ / "out.wav"});
        return runTool(kRenderTool, args, setup);
    }

    TempFolder dir_;
};

// The vendor and product strings fit the plug-in's 64-byte buffers, their
// terminator included; the plug-in gives no instance if they do not.
TEST_F(MisbehavingPlugin, HostStringsStayInsideTheirBuffers) {
    const ToolResult r = render("host-strings", {});
    EXPECT_EQ(r.status, 0) << r.err;
}

// effGetChunk claims 1 GiB behind a 16-byte buffer: refused before any of
// it is read, and nothing is written.
TEST_F(MisbehavingPlugin, AbsurdSavedStateSizeIsRefused) {
    const ToolResult r = render("huge-chunk", {"--save-chunk", dir_ / "state.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--save-chunk: the plug-in's saved state claims 1073741824 bytes, more than the 67108864"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"in.wav"});
}

}  // namespace
}  // namespace korvane::testing
