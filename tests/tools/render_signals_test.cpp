// korvane-render stopped from outside, wherever it is: waiting for a pipe
// nobody writes, blocked on one that stalls, killed by a file size limit or
// by a plug-in that crashes. It ends with status 1 (a crash still kills
// it), removes its temporary files and leaves every target as it was; what
// SIGKILL leaves behind the next run for the same target removes.
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "render_test_support.h"
#include "sound_files.h"
#include "tool_runner.h"

namespace korvane::testing {
namespace {

constexpr const char* kTargets[] = {"out.wav", "p.svg", "s.bin"};

size_t temporaryFiles(const TempFolder& dir) { return temporaryNames(dir).size(); }

// A stereo file, its bytes, and the three targets holding "old".
class StoppedRender : public ::testing::Test {
protected:
    void SetUp() override {
        Sound in;
        in.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        in.samples = testSignal(2, 48000, 48000, 31);
        writeSound(dir_ / "file.wav", in);
        for (const char* t : kTargets) writeBytes(dir_ / t, "old");
    }

    std::vector<std::string> args(const std::string& input) const {
        return {"--quiet", "--plot", dir_ / "p.svg", "--save-chunk", dir_ / "s.bin", input, dir_ / "out.wav"};
    }

    // The program has staged its three targets and waits for the rest of a
    // stream it was given the start of.
    void startStalled(FifoFeed& feed) {
        ASSERT_TRUE(feed.connect());
        ASSERT_TRUE(feed.write(readBytes(dir_ / "file.wav").substr(0, 6000)));
        ASSERT_TRUE(eventually([&] { return temporaryFiles(dir_) == 3; }));
    }

    void expectTargetsAsTheyWere() const {
        for (const char* t : kTargets) EXPECT_EQ(readBytes(dir_ / t), "old") << t;
        EXPECT_EQ(temporaryFiles(dir_), 0u);
    }

    TempFolder dir_;
};

struct SignalCase {
    int number;
    const char* name;
    // Asked for a core dump (SIGQUIT): the files go, then the signal is let
    // through and ends the process.
    bool diesOfIt;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class StoppedWhileStalled : public StoppedRender, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(StoppedWhileStalled, EndsWithStatusOneAndChangesNothing) {
    const SignalCase& c = GetParam();
    FifoFeed feed(dir_ / "in.wav");
    ToolProcess tool(kRenderTool, args(dir_ / "in.wav"));
    startStalled(feed);
    tool.signal(c.number);
    const ToolResult r = tool.wait();
    if (c.diesOfIt) {
        EXPECT_EQ(r.signal, c.number) << r.err;
    } else {
        EXPECT_EQ(r.status, 1) << r.err;
    }
    EXPECT_EQ(r.err, std::string("korvane-render: ") + (c.diesOfIt ? "stopped" : "interrupted") + " by " + c.name +
                         (c.number == SIGXFSZ ? " (file size limit)" : "") + "; no file was changed\n");
    expectTargetsAsTheyWere();
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedWhileStalled,
                         ::testing::Values(SignalCase{SIGINT, "SIGINT", false}, SignalCase{SIGTERM, "SIGTERM", false},
                                           SignalCase{SIGHUP, "SIGHUP", false}, SignalCase{SIGPIPE, "SIGPIPE", false},
                                           SignalCase{SIGUSR1, "SIGUSR1", false}, SignalCase{SIGALRM, "SIGALRM", false},
                                           SignalCase{SIGXFSZ, "SIGXFSZ", false}, SignalCase{SIGQUIT, "SIGQUIT", true}),
                         [](const ::testing::TestParamInfo<SignalCase>& c) { return std::string(c.param.name); });

// Before a writer has opened the pipe, the program is blocked opening it.
TEST_F(StoppedRender, InterruptedWhileWaitingForAWriter) {
    if (toolsRunUnderEmulator())
        GTEST_SKIP() << "under the emulator the process's caught signals are the emulator's own, so nothing tells "
                     << "when the program's handlers are in place";
    ASSERT_EQ(mkfifo((dir_ / "in.wav").c_str(), 0600), 0);
    for (int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(number);
        ToolProcess tool(kRenderTool, args(dir_ / "in.wav"));
        ASSERT_TRUE(eventually([&] { return tool.handles(number); }));
        tool.signal(number);
        const ToolResult r = tool.wait();
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("interrupted by SIG"), std::string::npos) << r.err;
        expectTargetsAsTheyWere();
    }
}

// `ulimit -f`: SIGXFSZ at the first write past the limit; and when the
// caller ignores SIGXFSZ (it stays ignored), the write fails instead.
TEST_F(StoppedRender, FileSizeLimitStopsTheRender) {
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored);
        ChildSetup setup;
        setup.fileSizeLimit = 64 * 1024;
        setup.ignoreFileSizeSignal = ignored;
        const ToolResult r = runTool(kRenderTool, args(dir_ / "file.wav"), setup);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(ignored ? "out.wav: cannot write" : "interrupted by SIGXFSZ (file size limit)"),
                  std::string::npos)
            << r.err;
        expectTargetsAsTheyWere();
    }
}

// A plug-in that crashes or aborts in processReplacing takes the program
// with it, but not before the temporary files are gone.
TEST_F(StoppedRender, CrashingPluginLeavesNoTemporaryFiles) {
    const struct {
        const char* fault;
        const char* message;
    } cases[] = {{"crash", "stopped by SIGSEGV, a crash"}, {"abort", "stopped by SIGABRT, an abort"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        std::vector<std::string> a = args(dir_ / "file.wav");
        a.insert(a.begin(), {"--plugin", KORVANE_MISBEHAVING_PLUGIN});
        ChildSetup setup;
        setup.environment = {std::string("KORVANE_TEST_PLUGIN_FAULT=") + c.fault};
        const ToolResult r = runTool(kRenderTool, a, setup);
        EXPECT_FALSE(r.status == 0 && r.signal == 0);  // a sanitizer may report the crash and exit 1
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        expectTargetsAsTheyWere();
    }
}

// SIGKILL cannot be caught: the temporary files stay, locked by nobody.
// The next run for the same targets removes them; one still running keeps
// its own.
TEST_F(StoppedRender, NextRunRemovesWhatAKilledOneLeft) {
    {
        FifoFeed feed(dir_ / "in.wav");
        ToolProcess killed(kRenderTool, args(dir_ / "in.wav"));
        startStalled(feed);
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.wait().signal, SIGKILL);
    }
    const std::vector<std::string> left = temporaryNames(dir_);
    ASSERT_EQ(left.size(), 3u);
    ASSERT_EQ(unlink((dir_ / "in.wav").c_str()), 0);

    FifoFeed feed(dir_ / "in.wav");
    ToolProcess running(kRenderTool, args(dir_ / "in.wav"));
    ASSERT_TRUE(feed.connect());
    ASSERT_TRUE(feed.write(readBytes(dir_ / "file.wav").substr(0, 6000)));
    // Its own three, and none of the killed run's.
    ASSERT_TRUE(eventually([&] {
        const std::vector<std::string> now = temporaryNames(dir_);
        return now.size() == 3 && std::none_of(now.begin(), now.end(), [&](const std::string& n) {
                   return std::find(left.begin(), left.end(), n) != left.end();
               });
    }));
    const std::vector<std::string> mine = temporaryNames(dir_);

    const ToolResult other = runTool(kRenderTool, args(dir_ / "file.wav"));
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(temporaryNames(dir_), mine) << "the running render's files were taken";

    ASSERT_TRUE(feed.write(readBytes(dir_ / "file.wav").substr(6000)));
    feed.close();
    const ToolResult r = running.wait();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(temporaryFiles(dir_), 0u);
}

}  // namespace
}  // namespace korvane::testing
