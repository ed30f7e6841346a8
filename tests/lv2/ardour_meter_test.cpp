// Debian's Ardour 7 reads both plug-ins' gain-change output from the
// installed bundle (ardour7-lua, headless, the dummy backend's sine input;
// see ardour_meter_session.lua): below 0 dB while the sine is compressed,
// exactly 0 once the input falls silent, and 0 when bypassed. The session
// runs in real time, about 6 s a plug-in; a run that does not finish is
// tried once more.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plugin_description.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using korvane::testing::runTool;

// The readings of each phase, or none when Ardour did not finish.
std::map<std::string, std::vector<double>> readingsInArdour(const korvane::lv2::PluginInfo& plugin, std::string& log) {
    const fs::path root = fs::temp_directory_path() / ("korvane-ardour-lv2-" + std::to_string(::getpid()));
    const std::vector<std::string> environment = {
        "HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
        "XDG_CACHE_HOME=" + (root / "cache").string(), "LV2_PATH=" KORVANE_LV2_INSTALLED_PATH};
    std::map<std::string, std::vector<double>> readings;
    for (int attempt = 0; attempt < 2 && readings.empty(); ++attempt) {
        fs::remove_all(root);
        fs::create_directories(root / "home");
        const auto result = runTool(ARDOUR_LUA_EXE,
                                    {KORVANE_LV2_TEST_DIR "/ardour_meter_session.lua", (root / "session").string(),
                                     plugin.uri, std::to_string(plugin.numAudioPorts / 2)},
                                    environment);
        log += result.out + result.err;
        if (result.status != 0 || result.out.find("\ndone\n") == std::string::npos) continue;
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string phase;
            double value = 0.0;
            if (words >> phase >> value && (phase == "compressed" || phase == "silent" || phase == "bypassed"))
                readings[phase].push_back(value);
        }
    }
    fs::remove_all(root);
    return readings;
}

TEST(Lv2Ardour, ReadsTheGainChangeOutputOfBothPlugins) {
    for (const korvane::lv2::PluginInfo* plugin : korvane::lv2::kPlugins) {
        SCOPED_TRACE(plugin->uri);
        std::string log;
        auto readings = readingsInArdour(*plugin, log);
        ASSERT_FALSE(readings.empty()) << "Ardour did not finish\n" << log;
        ASSERT_EQ(readings["compressed"].size(), 3u) << log;
        for (double v : readings["compressed"]) {
            EXPECT_LT(v, -0.5) << log;
            EXPECT_GT(v, -60.0) << log;
        }
        EXPECT_EQ(readings["silent"], std::vector<double>(3, 0.0)) << log;
        EXPECT_EQ(readings["bypassed"], std::vector<double>(3, 0.0)) << log;
    }
}

}  // namespace
