// Parameters, their names, labels and display texts, and the program name,
// through the dispatcher and the record's parameter entries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "vst_test_host.h"

namespace {

using vsthost::padded;
using vsthost::Plugin;

// Gives each test its own instance, so values and names set in one test never reach another. The
// instance is released with the fixture.
class Parameters : public ::testing::Test {
protected:
    // Opening happens here and not in a constructor because ASSERT_TRUE needs a function returning
    // void; when it fails, the test body is skipped and no null pointer is used.
    void SetUp() override {
        plugin = Plugin::open();
        ASSERT_TRUE(plugin);
    }
    std::unique_ptr<Plugin> plugin;
};

TEST_F(Parameters, DefaultsNamesLabelsAndDisplays) {
    struct Case {
        float value;
        const char* name;
        const char* display;
    } cases[] = {
        // 0.382f and 0.618f lie just below their decimals; display truncates.
        {1.0f, "Thresh", "1.000000"},
        {0.38199999928474426f, "Attack", "0.381999"},
        {0.6179999709129333f, "Release", "0.617999"},
        {1.0f, "Inv/Wet", "1.000000"},
    };
    for (VstInt32 i = 0; i < 4; ++i) {
        EXPECT_EQ(plugin->getParameter(i), cases[i].value) << i;
        // Nine bytes are eight characters and a terminator, the field size for all three parameter
        // texts.
        EXPECT_EQ(plugin->textCall(effGetParamName, i), padded(cases[i].name, 9)) << i;
        // The label is empty but still written: nine zeros, unlike the "" that an ignored index
        // gives in the next test.
        EXPECT_EQ(plugin->textCall(effGetParamLabel, i), std::string(9, '\0')) << i;
        EXPECT_EQ(plugin->textCall(effGetParamDisplay, i), padded(cases[i].display, 9)) << i;
    }
}

TEST_F(Parameters, IndexesOutsideTheTableAreIgnored) {
    for (VstInt32 index : {4, 5, -1, 1000000}) {
        for (VstInt32 opcode : {VstInt32{effGetParamName}, VstInt32{effGetParamLabel}, VstInt32{effGetParamDisplay}})
            EXPECT_EQ(plugin->textCall(opcode, index), "") << opcode << " " << index;
        // 0.25 is no parameter's default, so the closing loop would notice a write that wrapped
        // round, such as index 4 landing on parameter 0.
        plugin->setParameter(index, 0.25f);
        EXPECT_EQ(plugin->getParameter(index), 0.0f);
    }
    for (VstInt32 i = 0; i < 4; ++i) EXPECT_NE(plugin->getParameter(i), 0.25f);
}

TEST_F(Parameters, ValuesAreStoredUnclamped) {
    for (float value : {0.25f, -3.0f, 7.5f, 0.0f, std::numeric_limits<float>::infinity()}) {
        plugin->setParameter(1, value);
        EXPECT_EQ(plugin->getParameter(1), value);
    }
    // NaN never equals itself, so it is kept out of the loop above and tested with isnan.
    plugin->setParameter(2, std::nanf(""));
    EXPECT_TRUE(std::isnan(plugin->getParameter(2)));
}

// Texts fill at most eight characters and are cut, never rounded: 0.7f is about 0.69999999 and
// shows "0.699999". Sign and integer digits take room from the decimals, so 12.5 keeps five and
// 9999999 only its point. 1.0e7 has eight digits and no room for the point, so it switches to an
// exponent. Negative zero loses its sign.
TEST_F(Parameters, DisplayTexts) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0.000000"},
        {0.1f, "0.100000"},
        {0.25f, "0.250000"},
        {0.382f, "0.381999"},
        {0.5f, "0.500000"},
        {0.618f, "0.617999"},
        {0.7f, "0.699999"},
        {0.9f, "0.899999"},
        {1.0f, "1.000000"},
        {1.5f, "1.500000"},
        {12.5f, "12.50000"},
        {-0.5f, "-0.50000"},
        {-0.0f, "0.000000"},
        {9999999.0f, "9999999."},
        {-999999.0f, "-999999."},
        // Integer parts too wide for eight characters, and non-numbers:
        // one digit, truncated decimals and an exponent.
        {1.0e7f, "1.00e+07"},
        {123456789.0f, "1.23e+08"},
        {-1.0e6f, "-1.0e+06"},
        {std::numeric_limits<float>::max(), "3.40e+38"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::nanf(""), "nan"},
    };
    for (const Case& c : cases) {
        plugin->setParameter(3, c.value);
        EXPECT_EQ(plugin->textCall(effGetParamDisplay, 3), padded(c.text, 9)) << c.value;
    }
}

TEST_F(Parameters, ProgramNameIsCutToTwentyFourCharacters) {
    EXPECT_EQ(plugin->textCall(effGetProgramName), padded("Default", 25));
    std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    ASSERT_EQ(thirty.size(), 30u);
    EXPECT_EQ(plugin->dispatch(effSetProgramName, 0, 0, &thirty[0]), 0);
    // The 24 characters kept are "a" to "x"; the 25th byte is the terminator.
    EXPECT_EQ(plugin->textCall(effGetProgramName), thirty.substr(0, 24) + std::string(1, '\0'));
    // A shorter name after a longer one shows that nothing of the old name remains behind "Mix".
    std::string shorter = "Mix";
    plugin->dispatch(effSetProgramName, 0, 0, &shorter[0]);
    EXPECT_EQ(plugin->textCall(effGetProgramName), padded("Mix", 25));
}

}  // namespace
