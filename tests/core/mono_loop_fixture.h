// Runs a mono test on each loop processMonoBlock has: the SSE2 loop and,
// where the build and the processor have it, the AVX loop (skipped
// otherwise). Instantiate a suite with KORVANE_ON_EACH_MONO_LOOP(Suite).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "mono_processor.h"

namespace korvane::testing {

class OnEachMonoLoop : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (allowMonoAvxLoop(GetParam()) != GetParam()) GTEST_SKIP() << "no AVX loop here";
    }
    void TearDown() override { allowMonoAvxLoop(true); }
};

}  // namespace korvane::testing

#define KORVANE_ON_EACH_MONO_LOOP(Suite)                                                    \
    INSTANTIATE_TEST_SUITE_P(Loops, Suite, ::testing::Values(false, true),                  \
                             [](const ::testing::TestParamInfo<bool>& info) {               \
                                 return std::string(info.param ? "Avx" : "Sse2");           \
                             })
