// What a command-line tool does when a signal ends it: the temporary files
// it has registered are removed, a one-line message says so, and it exits
// with status 1 (or, for a crash, dies of the signal as it would have).
#pragma once

#include <csignal>
#include <string>

namespace korvane {

// Installs the handlers for every catchable signal whose default action
// ends the process, except those ignored when the program started (nohup,
// background jobs). program prefixes the message. Call once, early.
void installCleanupHandlers(const char* program);

// Temporary files the handlers remove. Register with the signals blocked
// (SignalBlock) between creating the file and registering it. Returns a
// slot for forgetTemporaryFile, or -1 when there is no room.
int registerTemporaryFile(const std::string& path);
void forgetTemporaryFile(int slot);

// Holds the handled signals back while it lives; they arrive (and end the
// run) when it goes, unless holdForGood() was called.
class SignalBlock {
public:
    SignalBlock();
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

    // Keeps them held until the process exits: from here on the run's
    // outcome is settled and a signal no longer changes it.
    void holdForGood() { release_ = false; }

private:
    sigset_t previous_;
    bool release_ = true;
};

}  // namespace korvane
