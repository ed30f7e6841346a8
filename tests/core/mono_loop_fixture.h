// Runs a mono test on each form of the frame loop this build has (SSE2, and
// AVX on x86-64 Linux); a form the processor cannot run is skipped, saying
// so. Instantiate a suite with KORVANE_ON_EACH_MONO_LOOP(Suite); the tests
// call processMonoBlockOn(GetParam(), ...).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mono_processor.h"

namespace korvane {

inline const char* monoLoopName(MonoLoop loop) { return loop == MonoLoop::kAvx ? "Avx" : "Sse2"; }
// How GoogleTest shows the parameter in test names and messages.
inline void PrintTo(MonoLoop loop, std::ostream* os) { *os << monoLoopName(loop); }

}  // namespace korvane

namespace korvane::testing {

inline std::vector<MonoLoop> monoLoopsBuilt() {
    std::vector<MonoLoop> loops;
    for (MonoLoop loop : {MonoLoop::kSse2, MonoLoop::kAvx})
        if (monoLoopBuilt(loop)) loops.push_back(loop);
    return loops;
}

class OnEachMonoLoop : public ::testing::TestWithParam<MonoLoop> {
protected:
    void SetUp() override {
        if (!monoLoopRuns(GetParam())) GTEST_SKIP() << "this processor or its operating system has no AVX";
    }
};

}  // namespace korvane::testing

#define KORVANE_ON_EACH_MONO_LOOP(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(Loops, Suite, ::testing::ValuesIn(::korvane::testing::monoLoopsBuilt()), \
                             [](const ::testing::TestParamInfo<::korvane::MonoLoop>& loop) {          \
                                 return std::string(::korvane::monoLoopName(loop.param));             \
                             })
