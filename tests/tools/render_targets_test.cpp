// How korvane-render replaces its targets: under names of any length, with
// the target's owner, group and permissions, never a file the user could not
// write, and none of them when one has changed under the render.
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "render_test_support.h"
#include "sound_files.h"
#include "tool_runner.h"

namespace korvane::testing {
namespace {

Sound monoSound(int64_t frames) {
    Sound s;
    s.channels = 1;
    s.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    s.samples = testSignal(1, frames, s.sampleRate, 12);
    return s;
}

// A temporary name adds to the target's; near the 255-byte limit it is
// shortened instead of failing.
TEST(RenderTargets, OutputNamesUpToTheLimitAreWritten) {
    for (size_t length : {200u, 239u, 240u, 250u, 255u}) {
        SCOPED_TRACE(length);
        TempFolder dir;
        writeSound(dir / "in.wav", monoSound(1000));
        const std::string name = std::string(length - 4, 'n') + ".wav";
        const ToolResult r = runTool(kRenderTool, {dir / "in.wav", dir / name});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readSound(dir / name).frames(), 1000);
        EXPECT_EQ(dir.entries().size(), 2u);
    }
}

// The replacement is the same file to its owner: mode bits, and owner and
// group where the system lets the user set them (root may; others keep
// their own). Root may write a read-only file, as cp does.
TEST(RenderTargets, ReplacementKeepsModeOwnerAndGroup) {
    std::vector<mode_t> modes = {0640, 0604, 0600};
    if (geteuid() == 0) modes.push_back(0444);
    for (mode_t mode : modes) {
        SCOPED_TRACE(::testing::Message() << std::oct << mode);
        TempFolder dir;
        writeSound(dir / "in.wav", monoSound(1000));
        writeBytes(dir / "out.wav", "old");
        ASSERT_EQ(chmod((dir / "out.wav").c_str(), mode), 0);
        struct stat before;
        if (geteuid() == 0) {
            ASSERT_EQ(chown((dir / "out.wav").c_str(), 4321, 4322), 0);
        }
        ASSERT_EQ(stat((dir / "out.wav").c_str(), &before), 0);
        const ToolResult r = runTool(kRenderTool, {dir / "in.wav", dir / "out.wav"});
        ASSERT_EQ(r.status, 0) << r.err;
        struct stat after;
        ASSERT_EQ(stat((dir / "out.wav").c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written in place
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
    }
}

// As cp without -f: a target the user may not write in place stays as it
// is. Root is run without its right to write any file, so that the test
// means the same for every user.
TEST(RenderTargets, ATargetTheUserMayNotWriteIsRefused) {
    TempFolder dir;
    writeSound(dir / "in.wav", monoSound(1000));
    writeBytes(dir / "out.wav", "old");
    ASSERT_EQ(chmod((dir / "out.wav").c_str(), 0444), 0);
    ChildSetup setup;
    setup.withoutWriteOverride = true;
    const ToolResult r = runTool(kRenderTool, {dir / "in.wav", dir / "out.wav"}, setup);
    if (r.status == 126) GTEST_SKIP() << "root here may not give up that right (no CAP_SETPCAP)";
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("out.wav: cannot replace: Permission denied (the file is not writable)"), std::string::npos)
        << r.err;
    EXPECT_EQ(readBytes(dir / "out.wav"), "old");
    EXPECT_EQ(dir.entries().size(), 2u);
}

// All targets are written and checked before any is renamed: when the
// audio's target turns into a folder while the render runs, the plot and
// the state written beside it stay as they were too.
TEST(RenderTargets, NoTargetIsReplacedWhenOneCannotBe) {
    TempFolder dir;
    writeSound(dir / "whole.wav", monoSound(30000));
    const std::string bytes = readBytes(dir / "whole.wav");
    for (const char* name : {"out.wav", "p.svg", "s.bin"}) writeBytes(dir / name, "old");
    FifoFeed feed(dir / "in.wav");
    ToolProcess tool(kRenderTool,
                     {"--plot", dir / "p.svg", "--save-chunk", dir / "s.bin", dir / "in.wav", dir / "out.wav"});
    ASSERT_TRUE(feed.connect());
    ASSERT_TRUE(feed.write(bytes.substr(0, 4000)));
    ASSERT_TRUE(eventually([&] { return temporaryNames(dir).size() == 3; }));
    ASSERT_EQ(unlink((dir / "out.wav").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "out.wav").c_str(), 0755), 0);
    ASSERT_TRUE(feed.write(bytes.substr(4000)));
    feed.close();
    const ToolResult r = tool.wait();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("out.wav: became a folder during the render; nothing was replaced"), std::string::npos)
        << r.err;
    EXPECT_EQ(readBytes(dir / "p.svg"), "old");
    EXPECT_EQ(readBytes(dir / "s.bin"), "old");
    EXPECT_TRUE(temporaryNames(dir).empty());
}

}  // namespace
}  // namespace korvane::testing
