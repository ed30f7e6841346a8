// Windows test programs: GoogleTest watches each thread that has values of
// its own (a SCOPED_TRACE, a failure, a skip) with a thread it starts for
// it. When the process ends while that thread is still starting up, Wine
// (seen on 32-bit x86, the more often the busier the machine) kills the
// process with SIGSEGV after every test has passed. So the main thread's
// watcher is started before the first test, and the tests begin once it is
// running.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <atomic>

namespace {

std::atomic<int> threadsStarted{0};

// The loader calls it for every thread that starts in the process, before
// the thread's own code runs.
void NTAPI onThreadEvent(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) threadsStarted.fetch_add(1);
}

int threadsOfThisProcess() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count;
}

class MainThreadWatcher final : public ::testing::Environment {
public:
    void SetUp() override {
        const int threads = threadsOfThisProcess();
        const int started = threadsStarted.load();
        { SCOPED_TRACE("starts the main thread's watcher"); }
        if (threads < 0 || threadsOfThisProcess() <= threads) return;  // none started
        for (int waited = 0; threadsStarted.load() == started && waited < 30000; ++waited) Sleep(1);
    }
};

}  // namespace

extern "C" __attribute__((section(".CRT$XLV"), used)) const PIMAGE_TLS_CALLBACK korvaneOnThreadEvent = onThreadEvent;

const ::testing::Environment* const kMainThreadWatcher = ::testing::AddGlobalTestEnvironment(new MainThreadWatcher);
