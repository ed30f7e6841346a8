#include "loop_form.h"

namespace korvane {

bool loopFormBuilt(LoopForm form) { return form == LoopForm::kSse2 || KORVANE_LOOP_AVX; }

bool loopFormRuns(LoopForm form) {
    if (form == LoopForm::kSse2) return true;
#if KORVANE_LOOP_AVX
    // The processor's and the operating system's support (the wide registers
    // must be saved on a switch), as libgcc's start-up code found them
    // before any constructor of ours ran; this only reads what it found.
    return __builtin_cpu_supports("avx") != 0;
#else
    return false;
#endif
}

LoopForm fastestLoopForm() { return loopFormRuns(LoopForm::kAvx) ? LoopForm::kAvx : LoopForm::kSse2; }

}  // namespace korvane
