// Runs a built program with arguments and collects its exit status and
// what it printed; or starts it, to signal it while it runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace korvane::testing {

struct ToolResult {
    int status = -1;  // exit status, or -1 if it did not exit normally
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// A fresh folder under the system's temporary folder, removed with all its
// files when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> entries() const;  // names, hidden ones included

private:
    std::string path_;
};

// How the child starts. Every child starts with no signal blocked or
// ignored (whatever the test runner inherited) and without core dumps.
struct ChildSetup {
    // "NAME=VALUE" entries added to (or replacing) the test's own environment.
    std::vector<std::string> environment;
    std::string standardInput = "/dev/null";
    std::string workingDirectory;       // empty: the test's own
    long long fileSizeLimit = -1;       // RLIMIT_FSIZE in bytes, as `ulimit -f` sets it
    bool ignoreFileSizeSignal = false;  // SIGXFSZ ignored: writes past the limit fail instead
    // Drops the capability that lets root write any file, so that root
    // meets file permissions as every other user does. Where root may not
    // drop it, the child exits with 126 instead of running.
    bool withoutWriteOverride = false;
};

// Whether the programs started here run under the cross build's emulator
// (qemu-user): then the child process is the emulator, which loads only
// libraries of the build's target.
bool toolsRunUnderEmulator();

// A started program (through the emulator in a cross build). The destructor
// kills and reaps one still running.
class ToolProcess {
public:
    ToolProcess(const std::string& program, const std::vector<std::string>& args, const ChildSetup& setup = {});
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    pid_t pid() const { return pid_; }
    void signal(int number) const;
    // True once the program has installed a handler for the signal (read
    // from /proc), so that a signal sent then meets the program's handling.
    bool handles(int number) const;
    // Waits for the end and collects the result.
    ToolResult wait();

private:
    TempFolder capture_;  // its standard output and error
    pid_t pid_ = -1;
};

ToolResult runTool(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnvironment = {});
ToolResult runTool(const std::string& program, const std::vector<std::string>& args, const ChildSetup& setup);

// Polls condition every couple of milliseconds until it holds (true) or the
// time is up (false): for states a child reaches, without fixed sleeps.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));

// The writing end of a FIFO a started program reads: created at path,
// opened once the program has opened its end, written in pieces.
class FifoFeed {
public:
    explicit FifoFeed(const std::string& path);
    ~FifoFeed();
    FifoFeed(const FifoFeed&) = delete;
    FifoFeed& operator=(const FifoFeed&) = delete;

    bool connect(std::chrono::milliseconds limit = std::chrono::seconds(20));  // false if no reader came
    bool write(const std::string& bytes);                                      // false once the reader has gone
    void close();

private:
    std::string path_;
    int fd_ = -1;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

}  // namespace korvane::testing
