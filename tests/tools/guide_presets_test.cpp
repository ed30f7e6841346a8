// The starting points of the user's guide: every row of its table that
// links a saved-state file states four values; the file holds exactly
// those, korvane-render loads it, and the render is the one the four
// values give as options.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "control_state.h"
#include "controls.h"
#include "render_options.h"
#include "render_test_support.h"
#include "sound_files.h"

namespace korvane::testing {
namespace {

const std::string kDocs = KORVANE_DOCS_DIR;

// File name in docs/presets -> the four values the guide's table states.
std::map<std::string, std::vector<std::string>> statedPresets() {
    std::ifstream guide(kDocs + "/guide.md");
    // A missing guide does not stop here: the map stays empty and the test ends at its check that
    // some preset is listed.
    EXPECT_TRUE(guide) << kDocs << "/guide.md";
    std::map<std::string, std::vector<std::string>> presets;
    const std::string link = "](presets/";
    for (std::string line; std::getline(guide, line);) {
        const size_t at = line.find(link);
        // Heading and separator rows start with '|' too, but carry no link.
        if (line.rfind("|", 0) != 0 || at == std::string::npos) continue;
        std::vector<std::string> cells;
        std::stringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) {
            // Trims blanks and backquotes, so a cell " `0.5` " becomes "0.5", and a cell of
            // nothing else becomes empty.
            const size_t first = cell.find_first_not_of(" `"), last = cell.find_last_not_of(" `");
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        // | name | Thresh | Attack | Release | Inv/Wet | [file](presets/file) | ...
        EXPECT_GE(cells.size(), 6u) << line;
        // The check above only reports; this skip keeps begin() + 5 below within the cells.
        if (cells.size() < 6) continue;
        const size_t end = line.find(')', at);
        // The link text is 10 characters long: with at = 40 and the ')' at 58, the name is the 8
        // characters from 50. Cells 1 to 4 are the values, cell 0 being the name. A later row for
        // the same file replaces the earlier one.
        presets[line.substr(at + link.size(), end - at - link.size())] = {cells.begin() + 1, cells.begin() + 5};
    }
    return presets;
}

// Sorted because readdir gives no fixed order, while the map in the test yields its names sorted;
// the two lists can then be compared directly. A folder that cannot be opened gives an empty list.
std::vector<std::string> presetFiles() {
    std::vector<std::string> names;
    if (DIR* dir = opendir((kDocs + "/presets").c_str())) {
        while (const dirent* e = readdir(dir))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GuidePresets, EachFileHoldsTheStatedValuesAndRendersAsThem) {
    const auto presets = statedPresets();
    std::vector<std::string> listed;
    for (const auto& [name, values] : presets) listed.push_back(name);
    ASSERT_FALSE(listed.empty()) << "the guide links no preset";
    EXPECT_EQ(listed, presetFiles()) << "the guide's table and docs/presets name different files";

    TempFolder dir;
    Sound in;
    in.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    in.samples = testSignal(2, 24000, in.sampleRate, 7);
    writeSound(dir / "in.wav", in);
    for (const auto& [name, values] : presets) {
        SCOPED_TRACE(name);
        const std::string path = kDocs + "/presets/" + name;
        const std::string bytes = readBytes(path);
        // An ASSERT leaves the whole test, so presets after a failing one are not tried.
        ASSERT_EQ(bytes.size(), kControlStateBytes);
        ControlSet decoded{};
        ASSERT_TRUE(decodeControlState(bytes.data(), bytes.size(), decoded));
        std::vector<std::string> options;
        for (int c = 0; c < kNumControls; ++c) {
            // Column order in the guide must be control order, and the four stated values must
            // cover kNumControls. The comparison is exact: the stated text has to parse to the
            // very float stored in the file.
            const float stated = std::strtof(values[static_cast<size_t>(c)].c_str(), nullptr);
            EXPECT_EQ(controlValue(decoded, c), stated) << kControls[c].name << " " << values[static_cast<size_t>(c)];
            options.insert(options.end(), {"--" + controlOptionName(c), values[static_cast<size_t>(c)]});
        }

        // Both renders use the same seed and input, leaving the source of the control values as
        // the difference between them.
        const ToolResult loaded = runTool(kRenderTool, {"--quiet", "--seed", "3", "--chunk", path, "--save-chunk",
                                                        dir / "saved.bin", dir / "in.wav", dir / "from-file.wav"});
        // The output names are reused for each preset, so success is checked before reading; a
        // failed run could leave the previous preset's file in place.
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_TRUE(readBytes(dir / "saved.bin") == bytes) << "the plug-in did not keep the state as loaded";
        options.insert(options.end(), {"--quiet", "--seed", "3", dir / "in.wav", dir / "from-values.wav"});
        const ToolResult given = runTool(kRenderTool, options);
        ASSERT_EQ(given.status, 0) << given.err;
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole sound files.
        EXPECT_TRUE(readBytes(dir / "from-file.wav") == readBytes(dir / "from-values.wav"));
    }
}

}  // namespace
}  // namespace korvane::testing
