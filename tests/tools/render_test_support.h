// Shared pieces of the korvane-render tests: where the built programs are,
// the temporary files of a render, and bit-for-bit comparison of sample
// buffers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace korvane::testing {

inline const std::string kRenderTool = KORVANE_RENDER_EXE;

// The temporary files of renders in progress (".NAME.korvane-XXXXXX"), sorted.
inline std::vector<std::string> temporaryNames(const TempFolder& dir) {
    std::vector<std::string> names = dir.entries();
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n.find(".korvane-") == std::string::npos; }),
                names.end());
    std::sort(names.begin(), names.end());
    return names;
}

template <class Sample>
std::vector<Sample> samplesAs(const std::vector<double>& samples) {
    return std::vector<Sample>(samples.begin(), samples.end());
}

// Equal bit patterns (so NaN and -0.0 count), reporting the first difference.
template <class Sample>
::testing::AssertionResult sameBits(const std::vector<Sample>& actual, const std::vector<Sample>& expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes differ: " << actual.size() << " vs " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::memcmp(&actual[i], &expected[i], sizeof(Sample)) != 0)
            return ::testing::AssertionFailure()
                   << "first difference at sample " << i << ": " << actual[i] << " vs " << expected[i];
    return ::testing::AssertionSuccess();
}

}  // namespace korvane::testing
