// The plot is an XML document whatever the file names are: bytes that are
// not UTF-8 and control characters are replaced, markup escaped, and every
// well-formed character kept.
#include "level_plot.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Returns the title as the SVG holds it, still escaped: the text from the first bold element's
// opening to the next closing tag.
std::string titleLine(const std::string& title) {
    LevelPlotData data;
    data.title = title;
    const std::string svg = levelPlotSvg(data);
    const std::string start = "font-weight=\"bold\">";
    const size_t from = svg.find(start) + start.size();
    return svg.substr(from, svg.find("</text>", from) - from);
}

TEST(LevelPlot, TitleIsWellFormedWhateverTheBytes) {
    const std::string replacement = "\xEF\xBF\xBD";
    // Each rejected byte gets its own replacement, not each sequence: the cut sequence is the
    // first two bytes of the three-byte arrow kept above it, and gives two. The surrogate row
    // encodes U+D800, and the row above Unicode U+110000, one past the last code point. U+FFFF is
    // well-formed UTF-8 but not allowed in XML, so its three bytes go as well. The
    // control-character literal is split because \x01b would be read as one escape.
    const struct {
        const char* name;
        std::string title;
        std::string expected;
    } cases[] = {
        {"Plain", "in.wav", "in.wav"},
        {"Markup", "a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
        {"Utf8Kept", "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x8E\xB5"},
        {"Latin1Byte", "caf\xE9.wav", "caf" + replacement + ".wav"},
        {"StrayContinuation", "\x80x", replacement + "x"},
        {"CutSequence", "\xE2\x86", replacement + replacement},
        {"Overlong", "\xC0\xAF", replacement + replacement},
        {"Surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
        {"AboveUnicode", "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
        {"ControlCharacters",
         std::string("a\x01"
                     "b\x1B",
                     4),
         "a" + replacement + "b" + replacement},
        {"NotACharacter", "\xEF\xBF\xBF", replacement + replacement + replacement},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace names the row that failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titleLine(c.title), c.expected);
    }
}

}  // namespace
}  // namespace korvane
