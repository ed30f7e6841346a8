/*
 * Starts a program in a forked child whose output goes to files, and turns its end into a
 * ToolResult. The ToolProcess constructor builds the argument and environment arrays, then forks;
 * startChild sets up the child and execs. wait() reaps the child and reads the captured files from
 * the object's own temporary folder, so they vanish with the object. pid_ ties these together:
 * positive while there is a child to reap, -1 after wait(). The remaining helpers (polling, a FIFO
 * writer, temporary folders, whole-file reads and writes) support tests around such a run.
 */
#include "tool_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

// The emulator a cross build's programs run under, as its words: empty in a
// native build.
#ifndef KORVANE_TOOL_EMULATOR
#define KORVANE_TOOL_EMULATOR
#endif

namespace korvane::testing {
namespace {

constexpr int kDacOverride = 1;  // CAP_DAC_OVERRIDE

// Names are compared up to and including the '=', so an extra "PATH=/x" drops the inherited
// "PATH=/bin" but keeps "PATHS=1". This relies on each extra entry containing a '='.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& x : extra)
            if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

// In the child, between fork and exec: async-signal-safe calls only.
[[noreturn]] void startChild(const char* program, char* const* argv, char* const* envp, const ChildSetup& setup,
                             const char* outPath, const char* errPath) {
    // The signal mask and ignored signals survive exec, so the test's own would reach the program;
    // FifoFeed::write, for one, leaves SIGPIPE ignored in the test process.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP) ::signal(s, SIG_DFL);
    // Has to follow the loop above, which would set it back to the default.
    if (setup.ignoreFileSizeSignal) ::signal(SIGXFSZ, SIG_IGN);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // 0 is a real limit; a negative value means none. The limit covers the captured output too,
    // since that goes to regular files.
    if (setup.fileSizeLimit >= 0) {
        const rlimit size{static_cast<rlim_t>(setup.fileSizeLimit), static_cast<rlim_t>(setup.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &size);
    }
    // Leaving the bounding set takes effect at execve, when root's capabilities are worked out
    // anew; the opens below still run with the capability.
    if (setup.withoutWriteOverride && geteuid() == 0 && prctl(PR_CAPBSET_DROP, kDacOverride, 0, 0, 0) != 0) _exit(126);
    // Done before the opens and execve, so relative paths given to them are resolved in the new
    // directory.
    if (!setup.workingDirectory.empty() && chdir(setup.workingDirectory.c_str()) != 0) _exit(127);
    const int in = ::open(setup.standardInput.c_str(), O_RDONLY);
    const int out = ::open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execve(program, argv, envp);
    // Reached only if execve failed. _exit skips the exit handlers and stdio buffers copied from
    // the test process. wait() reports the 127 as an ordinary exit status.
    _exit(127);
}

// A non-zero result ends nftw's walk, so the first entry that cannot be removed stops the
// clean-up.
int removeEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

}  // namespace

ToolProcess::ToolProcess(const std::string& tool, const std::vector<std::string>& args, const ChildSetup& setup) {
    // Everything the child needs is made before fork. A cross build's
    // programs start through the emulator its tests run under.
    std::vector<std::string> emulator = {KORVANE_TOOL_EMULATOR};  // empty in a native build
    // With an emulator, its first word is what gets executed and the tool becomes an argument:
    // words {"emu", "-x"} give argv emu -x tool args...
    const std::string program = emulator.empty() ? tool : emulator.front();
    // These pointers borrow from emulator, tool, args and environment, which must stay unchanged
    // until the fork; the child then has its own copy of the memory.
    std::vector<char*> argv;
    for (std::string& e : emulator) argv.push_back(e.data());
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = environmentWith(setup.environment);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string outPath = capture_ / "stdout", errPath = capture_ / "stderr";
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot start " + tool);
    if (pid_ == 0) startChild(program.c_str(), argv.data(), envp.data(), setup, outPath.c_str(), errPath.c_str());
}

// After wait() pid_ is -1, and kill(-1) would signal every process the test may signal, hence the
// guard.
ToolProcess::~ToolProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

// For use before wait(). A child that has ended but is not yet reaped still holds its pid, so the
// signal cannot reach a stranger.
void ToolProcess::signal(int number) const { kill(pid_, number); }

bool ToolProcess::handles(int number) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0) {
            // The mask is hexadecimal with signal n at bit n - 1: SIGTERM, 15, is bit 14, so a
            // mask of 4000 gives true. strtoull skips the tab after the colon.
            const unsigned long long caught = std::strtoull(line.c_str() + 7, nullptr, 16);
            return (caught >> (number - 1)) & 1u;
        }
    return false;
}

ToolResult ToolProcess::wait() {
    ToolResult result;
    int wstatus = 0;
    while (waitpid(pid_, &wstatus, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("lost the child");
    }
    // Once reaped, the number may be given to another process, so it is forgotten before the reads
    // below can throw.
    pid_ = -1;
    // An exit with 3 gives status 3 and signal 0; an end by SIGKILL gives status -1 and signal 9.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    result.out = readBytes(capture_ / "stdout");
    result.err = readBytes(capture_ / "stderr");
    // The emulator's own line about a signal that ended the program.
    const size_t emulatorLine = result.err.find("qemu: uncaught target signal ");
    // Removes the text through its newline: found at 10 with the newline at 50, 41 characters go.
    // Without a newline, npos + 1 wraps to 0 and the count becomes huge, which erase cuts at the
    // end of the string.
    if (toolsRunUnderEmulator() && emulatorLine != std::string::npos)
        result.err.erase(emulatorLine, result.err.find('\n', emulatorLine) + 1 - emulatorLine);
    return result;
}

bool toolsRunUnderEmulator() { return !std::vector<std::string>{KORVANE_TOOL_EMULATOR}.empty(); }

ToolResult runTool(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnvironment) {
    ChildSetup setup;
    setup.environment = extraEnvironment;
    return runTool(program, args, setup);
}

ToolResult runTool(const std::string& program, const std::vector<std::string>& args, const ChildSetup& setup) {
    // The temporary lives until the full expression ends, so the result is filled before the
    // capture folder is removed; if wait() throws, the destructor still runs.
    return ToolProcess(program, args, setup).wait();
}

// The condition is tested before the clock, so even a zero limit tests it once, and it gets a last
// test after the final sleep.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

FifoFeed::FifoFeed(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make the FIFO " + path);
    path_ = path;
}

FifoFeed::~FifoFeed() { close(); }

// With no reader the open fails and leaves fd_ at -1 for the next try. O_CLOEXEC keeps the end out
// of programs started later, which would otherwise hold it open and keep the reader from seeing
// the end of input.
bool FifoFeed::connect(std::chrono::milliseconds limit) {
    // Non-blocking, so that a reader that never comes fails the test
    // instead of hanging it; blocking writes afterwards.
    if (!eventually([this] { return (fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, limit))
        return false;
    return fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK) == 0;
}

bool FifoFeed::write(const std::string& bytes) {
    // A reader that went away gives EPIPE, not a signal that ends the test.
    static const bool ignoring = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    static_cast<void>(ignoring);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take part of the bytes, so the loop goes on from done; treating 0 as failure
        // keeps it from spinning.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// May be called repeatedly: resetting fd_ keeps the destructor from closing a descriptor number
// that has since been reused.
void FifoFeed::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/korvane-test-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

// FTW_DEPTH visits contents before their folder, as remove() needs an empty one; FTW_PHYS removes
// symbolic links themselves and does not follow them.
TempFolder::~TempFolder() { nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

std::vector<std::string> TempFolder::entries() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(path_.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

// A file that cannot be opened reads as an empty string.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace korvane::testing
