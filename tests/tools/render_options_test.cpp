// The command line as parsed, without running a render: which texts are
// numbers, and the range a warning names.
#include "render_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace korvane {
namespace {

// The strings stay in args, which this function owns by value, and argv only points into them.
// Both inserts must therefore come before the pointers are collected, since growing the vector
// could move the strings. The program name fills argv[0], and the two file names complete a valid
// command line.
ParseOutcome parse(std::vector<std::string> args, RenderOptions& options) {
    args.insert(args.begin(), "korvane-render");
    args.insert(args.end(), {"in.wav", "out.wav"});
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parseRenderOptions(static_cast<int>(argv.size()), argv.data(), options);
}

// Plain decimal numbers only, the same for every control and --param:
// nothing strtod would take beyond them (spaces, hex, inf, nan).
TEST(RenderOptionsNumbers, OnlyPlainDecimalNumbers) {
    // Accepted values are exact in binary, so they can be compared with plain equality. The value
    // in a rejected row is a filler that is not read. 1e400 is well formed but too large even for
    // a double.
    const struct {
        const char* text;
        bool accepted;
        float value;
    } cases[] = {
        {"0.5", true, 0.5f}, {".5", true, 0.5f},      {"5.", true, 5.0f},   {"-0.25", true, -0.25f},
        {"+1", true, 1.0f},  {"2.5e-1", true, 0.25f}, {"1E+0", true, 1.0f}, {" 0.5", false, 0},
        {"0.5 ", false, 0},  {"0x1p-3", false, 0},    {"inf", false, 0},    {"nan", false, 0},
        {"", false, 0},      {".", false, 0},         {"1e", false, 0},     {"--1", false, 0},
        {"1.2.3", false, 0}, {"1e400", false, 0},     {"0,5", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // Separate option objects keep the two routes apart: --attack and --param 1= must both
        // reach control 1.
        RenderOptions control, param;
        const ParseOutcome a = parse({"--attack", c.text}, control);
        const ParseOutcome b = parse({"--param", std::string("1=") + c.text}, param);
        EXPECT_EQ(a.ok, c.accepted) << a.error;
        EXPECT_EQ(b.ok, c.accepted) << b.error;
        if (c.accepted) {
            EXPECT_EQ(*control.controls[1], c.value);
            // Fatal, because the next line indexes the first element.
            ASSERT_EQ(param.parameters.size(), 1u);
            EXPECT_EQ(param.parameters[0].second, c.value);
        }
    }
}

// The warning names the range the control table gives, not a fixed text.
TEST(RenderOptionsWarnings, OutOfRangeValuesNameTheTablesRange) {
    for (int c = 0; c < kNumControls; ++c) {
        SCOPED_TRACE(kControls[c].name);
        char above[32], below[32], range[64];
        // For a range of 0 to 1 this gives "1.5", and below becomes "-0.5", which also has to be
        // taken as a value despite its leading dash.
        std::snprintf(above, sizeof above, "%g", static_cast<double>(kControls[c].maxValue) + 0.5);
        std::snprintf(below, sizeof below, "%g", static_cast<double>(kControls[c].minValue) - 0.5);
        std::snprintf(range, sizeof range, "%g to %g", static_cast<double>(kControls[c].minValue),
                      static_cast<double>(kControls[c].maxValue));
        const std::string option = "--" + controlOptionName(c);
        for (const char* value : {above, below}) {
            RenderOptions options;
            const ParseOutcome out = parse({option, value}, options);
            ASSERT_TRUE(out.ok) << out.error;
            ASSERT_EQ(out.warnings.size(), 1u);
            EXPECT_EQ(out.warnings[0], option + " " + value + " is outside " + range + "; passed on unchanged");
        }
        // The maximum itself belongs to the range, so it must not warn.
        RenderOptions inside;
        EXPECT_TRUE(parse({option, std::to_string(kControls[c].maxValue)}, inside).warnings.empty());
    }
}

}  // namespace
}  // namespace korvane
