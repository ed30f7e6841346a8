// The instruction-set forms the frame loops are compiled in. Every form
// gives the same bits; the processors take the fastest one the processor
// runs, and tests and benchmarks may name one.
#pragma once

// Builds whose loops also have an AVX form, chosen at run time: x86 (64- and
// 32-bit, Linux and Windows) with gcc or clang. The form's functions carry
// the instruction set as an attribute; the rest of the build runs on any
// processor with SSE2.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define KORVANE_LOOP_AVX 1
#else
#define KORVANE_LOOP_AVX 0
#endif

namespace korvane {

enum class LoopForm { kSse2, kAvx };

// Whether this build has the form, and whether it also runs on this
// processor (and operating system). Any thread; no system call.
bool loopFormBuilt(LoopForm form);
bool loopFormRuns(LoopForm form);

// The form processStereoBlock and processMonoBlock take here.
LoopForm fastestLoopForm();

}  // namespace korvane
