#include "loop_form.h"

#include <atomic>

#if KORVANE_LOOP_AVX
#include <cpuid.h>
#endif

namespace korvane {

namespace {

#if KORVANE_LOOP_AVX
// Whether the processor has AVX and the operating system saves the wide
// registers on a switch (the XSAVE feature mask holds the SSE and AVX
// states). Read from the processor itself: no system call, and no reliance
// on the C runtime having run its own check before our code (a library a
// host loads may run before its constructors, or without them).
bool processorRunsAvx() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    const bool osSavesState = (ecx & bit_OSXSAVE) != 0;
    if (!osSavesState || (ecx & bit_AVX) == 0) return false;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 0x6u) == 0x6u;
}

// 0 until the first question, then 1 (no) or 2 (yes). The question may race
// between threads; both find the same answer.
std::atomic<int> avxAnswer{0};
#endif

}  // namespace

bool loopFormBuilt(LoopForm form) { return form == LoopForm::kSse2 || KORVANE_LOOP_AVX; }

bool loopFormRuns(LoopForm form) {
    if (form == LoopForm::kSse2) return true;
#if KORVANE_LOOP_AVX
    int answer = avxAnswer.load(std::memory_order_relaxed);
    if (answer == 0) {
        answer = processorRunsAvx() ? 2 : 1;
        avxAnswer.store(answer, std::memory_order_relaxed);
    }
    return answer == 2;
#else
    return false;
#endif
}

LoopForm fastestLoopForm() { return loopFormRuns(LoopForm::kAvx) ? LoopForm::kAvx : LoopForm::kSse2; }

}  // namespace korvane
