#include "signal_cleanup.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace korvane {
namespace {

struct HandledSignal {
    int number;
    const char* name;
    const char* hint;  // after the name in the message
    bool crash;        // a fault: the process still dies of it, after the cleanup
};

// Every catchable signal whose default action ends the process, apart from
// the real-time ones (added by number below).
constexpr HandledSignal kHandled[] = {
    {SIGHUP, "SIGHUP", "", false},
    {SIGINT, "SIGINT", "", false},
    {SIGQUIT, "SIGQUIT", "", true},
    {SIGILL, "SIGILL", ", a crash", true},
    {SIGTRAP, "SIGTRAP", ", a crash", true},
    {SIGABRT, "SIGABRT", ", an abort", true},
    {SIGBUS, "SIGBUS", ", a crash", true},
    {SIGFPE, "SIGFPE", ", a crash", true},
    {SIGUSR1, "SIGUSR1", "", false},
    {SIGSEGV, "SIGSEGV", ", a crash", true},
    {SIGUSR2, "SIGUSR2", "", false},
    {SIGPIPE, "SIGPIPE", "", false},
    {SIGALRM, "SIGALRM", "", false},
    {SIGTERM, "SIGTERM", "", false},
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT", "", false},
#endif
    {SIGXCPU, "SIGXCPU", " (CPU time limit)", false},
    {SIGXFSZ, "SIGXFSZ", " (file size limit)", false},
    {SIGVTALRM, "SIGVTALRM", "", false},
    {SIGPROF, "SIGPROF", "", false},
    {SIGIO, "SIGIO", "", false},
#ifdef SIGPWR
    {SIGPWR, "SIGPWR", "", false},
#endif
    {SIGSYS, "SIGSYS", ", a crash", true},
};

constexpr int kSlots = 8;

struct Slot {
    volatile std::sig_atomic_t used;
    char path[PATH_MAX];
};

Slot gSlots[kSlots];

// Per signal number: its message, whether it is a crash, and the action it
// had before, which a crash goes back to.
struct SignalState {
    bool crash;
    size_t messageLength;
    char message[192];
    struct sigaction previous;
};

SignalState gSignals[NSIG];

// Room to run the handler on when a stack overflow is what went wrong.
alignas(16) char gAlternateStack[64 * 1024];

// The table, then the real-time signals by number (their default ends the
// process too).
template <class Visit>
void forEachHandled(Visit visit) {
    for (const HandledSignal& s : kHandled) visit(s);
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) visit(HandledSignal{n, nullptr, "", false});
}

sigset_t handledSet() {
    sigset_t set;
    sigemptyset(&set);
    forEachHandled([&set](const HandledSignal& s) { sigaddset(&set, s.number); });
    return set;
}

// Only async-signal-safe calls from here on.
void onSignal(int number) {
    for (Slot& slot : gSlots)
        if (slot.used) unlink(slot.path);
    SignalState& s = gSignals[number];
    if (s.messageLength > 0) {
        const ssize_t written = write(STDERR_FILENO, s.message, s.messageLength);
        static_cast<void>(written);
    }
    if (!s.crash) _exit(1);
    // Back to what it was (the default, or a sanitizer's report), and again:
    // the signal arrives once this handler returns.
    sigaction(number, &s.previous, nullptr);
    raise(number);
}

}  // namespace

void installCleanupHandlers(const char* program) {
    stack_t alternate{};
    alternate.ss_sp = gAlternateStack;
    alternate.ss_size = sizeof gAlternateStack;
    sigaltstack(&alternate, nullptr);

    const sigset_t all = handledSet();
    forEachHandled([program, &all](const HandledSignal& h) {
        if (h.number <= 0 || h.number >= NSIG) return;
        struct sigaction now {};
        if (sigaction(h.number, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return;  // ignored at start: stays so
        SignalState& s = gSignals[h.number];
        char name[32];
        if (h.name != nullptr)
            std::snprintf(name, sizeof name, "%s", h.name);
        else
            std::snprintf(name, sizeof name, "real-time signal %d", h.number);
        std::snprintf(s.message, sizeof s.message, "%s: %s by %s%s; no file was changed\n", program,
                      h.crash ? "stopped" : "interrupted", name, h.hint);
        s.messageLength = std::strlen(s.message);
        s.crash = h.crash;
        struct sigaction action {};
        action.sa_handler = onSignal;
        action.sa_mask = all;
        action.sa_flags = SA_ONSTACK;
        sigaction(h.number, &action, &s.previous);
    });
}

int registerTemporaryFile(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (gSlots[i].used) continue;
        std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
        gSlots[i].used = 1;
        return i;
    }
    return -1;
}

void forgetTemporaryFile(int slot) {
    if (slot >= 0 && slot < kSlots) gSlots[slot].used = 0;
}

SignalBlock::SignalBlock() {
    const sigset_t set = handledSet();
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

SignalBlock::~SignalBlock() {
    if (release_) sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace korvane
