// The run-time choice of the loop form: this processor's answer, read from
// the processor itself, agrees with the C runtime's own check (which also
// runs under Wine for the Windows builds, where the processor is the
// machine's).
#include "loop_form.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(LoopForm, EveryBuildRunsSse2AndTakesAvxWhereTheProcessorHasIt) {
    EXPECT_TRUE(loopFormBuilt(LoopForm::kSse2));
    EXPECT_TRUE(loopFormRuns(LoopForm::kSse2));
#if KORVANE_LOOP_AVX
    EXPECT_TRUE(loopFormBuilt(LoopForm::kAvx));
    __builtin_cpu_init();
    const bool runtimeSaysAvx = __builtin_cpu_supports("avx") != 0;
    EXPECT_EQ(loopFormRuns(LoopForm::kAvx), runtimeSaysAvx);
    EXPECT_EQ(fastestLoopForm(), runtimeSaysAvx ? LoopForm::kAvx : LoopForm::kSse2);
#else
    EXPECT_FALSE(loopFormBuilt(LoopForm::kAvx));
    EXPECT_FALSE(loopFormRuns(LoopForm::kAvx));
    EXPECT_EQ(fastestLoopForm(), LoopForm::kSse2);
#endif
}

}  // namespace
}  // namespace korvane
