// Runs a processor test on each form of the frame loops this build has
// (SSE2, and AVX on x86-64); a form the processor cannot run is skipped,
// saying so. Instantiate a suite with KORVANE_ON_EACH_LOOP_FORM(Suite); the
// tests call processStereoBlockOn / processMonoBlockOn(GetParam(), ...).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "loop_form.h"

namespace korvane {

inline const char* loopFormName(LoopForm form) { return form == LoopForm::kAvx ? "Avx" : "Sse2"; }
// How GoogleTest shows the parameter in test names and messages.
inline void PrintTo(LoopForm form, std::ostream* os) { *os << loopFormName(form); }

}  // namespace korvane

namespace korvane::testing {

inline std::vector<LoopForm> loopFormsBuilt() {
    std::vector<LoopForm> forms;
    for (LoopForm form : {LoopForm::kSse2, LoopForm::kAvx})
        if (loopFormBuilt(form)) forms.push_back(form);
    return forms;
}

class OnEachLoopForm : public ::testing::TestWithParam<LoopForm> {
protected:
    void SetUp() override {
        if (!loopFormRuns(GetParam())) GTEST_SKIP() << "this processor or its operating system has no AVX";
    }
};

}  // namespace korvane::testing

#define KORVANE_ON_EACH_LOOP_FORM(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(Forms, Suite, ::testing::ValuesIn(::korvane::testing::loopFormsBuilt()), \
                             [](const ::testing::TestParamInfo<::korvane::LoopForm>& form) {          \
                                 return std::string(::korvane::loopFormName(form.param));             \
                             })
