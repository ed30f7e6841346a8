// Debian's Ardour 7 renders a stereo file through the installed Korvane.vst3
// (ardour7-lua, headless, dummy audio backend, export to a float WAV), and
// the result is korvane-render's through the VST 2.4 Korvane.so.
//
// The set-up a user's machine has, in a folder of the test's own: the
// bundle installed with cmake --install and found in ~/.vst3, Ardour's
// scanner run on it (it exits 0 even when a module fails, so the test looks
// for the plug-in in the cache it writes; a session ignores a cache entry
// older than the library, so the library gets an old time first).
//
// What Korvane sees in Ardour (see ardour_session.lua): bypassed idle
// cycles, two periods of idle input with the settings (pre-roll and the
// first exported period, which the test leaves out), then the file.
// korvane-render gets the same two periods before the file, and their
// output is dropped. The input keeps clear of the denormal guard, so the
// generators' seeds (rand() in two different processes) can only reach the
// output through the dither, which moves a sample by one float step at most
// and only near a rounding midpoint. Ardour's own chain is measured first
// with no plug-in: every sample may also differ by what it adds.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound_files.h"
#include "test_signals.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;
using korvane::testing::readSound;
using korvane::testing::runTool;
using korvane::testing::Sound;

constexpr int kRate = 48000;
constexpr int64_t kFrames = 96000;
// Where the file starts on Ardour's timeline, and the dummy backend's period.
constexpr int64_t kStart = 48000;
constexpr int64_t kPeriod = 1024;
// Idle frames Korvane processes with the settings before the file.
constexpr int64_t kLeadIn = 2 * kPeriod;
// What the player plays outside the file: above the guard's 1.18e-23.
constexpr float kIdle = 1e-20f;

// The shared test signal (bursts, tone, silences), kept clear of the guard.
Sound clearOfTheGuard(uint32_t seed) {
    Sound s;
    s.sampleRate = kRate;
    s.channels = 2;
    s.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    s.samples = korvane::testing::testSignal(2, kFrames, kRate, seed);
    korvane::testing::keepClearOfTheGuard(s.samples);
    return s;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string replaced(std::string text, const std::string& marker, const std::string& with) {
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + with.size()))
        text.replace(at, marker.size(), with);
    return text;
}

class ArdourRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("korvane-ardour-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "home");
        environment = {"HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
                       "XDG_CACHE_HOME=" + (root / "cache").string()};

        // Installed as a user installs it, and copied to where Ardour looks
        // (a link would not do: Ardour finds a bundle by its real path).
        const auto install = runTool(CMAKE_COMMAND, {"--install", KORVANE_BUILD_DIR, "--prefix",
                                                     (root / "prefix").string(), "--component", "vst3"});
        ASSERT_EQ(install.status, 0) << install.out << install.err;
        fs::copy(root / "prefix" / KORVANE_VST3_INSTALL_DIR, root / "home" / ".vst3", fs::copy_options::recursive);
        const fs::path bundle = root / "home" / ".vst3" / "Korvane.vst3";
        for (const auto& entry : fs::recursive_directory_iterator(bundle))
            if (entry.is_regular_file())
                fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));

        std::vector<std::string> scanEnvironment = environment;
        scanEnvironment.push_back("LD_LIBRARY_PATH=" ARDOUR_LIBRARY_DIR);
        const auto scan = runTool(ARDOUR_VST3_SCANNER, {"-f", bundle.string()}, scanEnvironment);
        bool found = false;
        if (fs::exists(root / "cache" / "ardour7" / "vst"))
            for (const auto& entry : fs::directory_iterator(root / "cache" / "ardour7" / "vst")) {
                if (entry.path().extension() != ".v3i") continue;
                found = found || korvane::testing::readBytes(entry.path().string()).find("name=\"Korvane\"") !=
                                     std::string::npos;
                fs::last_write_time(entry.path(), fs::file_time_type::clock::now());
            }
        ASSERT_TRUE(found) << "the scanner found no Korvane\n" << scan.out << scan.err;

        input = clearOfTheGuard(31);
        korvane::testing::writeSound((root / "in.wav").string(), input);
        // korvane-render's input: two periods of the idle value, then the file.
        Sound primed = input;
        primed.samples.insert(primed.samples.begin(), static_cast<size_t>(2 * kLeadIn), static_cast<double>(kIdle));
        korvane::testing::writeSound((root / "primed.wav").string(), primed);

        const fs::path scripts = root / "config" / "ardour7" / "scripts";
        std::string player = korvane::testing::readBytes(KORVANE_VST3_TEST_DIR "/ardour_file_player.lua.in");
        player = replaced(player, "@FILE@", (root / "in.wav").string());
        player = replaced(player, "@START@", std::to_string(kStart + kPeriod));
        player = replaced(player, "@IDLE@", number(static_cast<double>(kIdle)));
        writeText(scripts / "korvane_test_file_player.lua", player);
        writeText(root / "config" / "ardour7" / "export" / "korvane_test.preset",
                  korvane::testing::readBytes(KORVANE_VST3_TEST_DIR "/ardour_export.preset"));
    }

    static void TearDownTestSuite() { fs::remove_all(root); }

    // Ardour's export of the file through the plug-in with these values, or
    // with no plug-in. Ardour's headless session fails now and then without
    // a word: a run that gives no complete export gets one more try.
    static Sound renderInArdour(const std::vector<std::string>& plugin) {
        std::string log;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const fs::path session = root / ("session" + std::to_string(runs)),
                           out = root / ("export" + std::to_string(runs));
            ++runs;
            std::vector<std::string> args = {
                KORVANE_VST3_TEST_DIR "/ardour_session.lua", session.string(),     out.string(), std::to_string(kStart),
                std::to_string(kPeriod + kFrames),           std::to_string(kRate)};
            args.insert(args.end(), plugin.begin(), plugin.end());
            const auto result = runTool(ARDOUR_LUA, args, environment);
            log += result.out + result.err;
            if (result.status == 0 && result.out.find("exported") != std::string::npos &&
                fs::exists(out / "export.wav")) {
                Sound sound = readSound((out / "export.wav").string());
                if (sound.channels == 2 && sound.frames() == kPeriod + kFrames) {
                    sound.samples.erase(sound.samples.begin(), sound.samples.begin() + 2 * kPeriod);
                    return sound;
                }
            }
            log += "\n(no complete export; once more)\n";
        }
        ADD_FAILURE() << "Ardour gave no export\n" << log;
        return {};
    }

    static Sound renderWithKorvaneRender(const std::vector<std::string>& controls) {
        const std::string out = (root / "reference.wav").string();
        std::vector<std::string> args = {"--quiet", "--block", std::to_string(kPeriod), "--overwrite"};
        args.insert(args.end(), controls.begin(), controls.end());
        args.push_back((root / "primed.wav").string());
        args.push_back(out);
        const auto result = runTool(KORVANE_RENDER_EXE, args);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        Sound sound = readSound(out);
        sound.samples.erase(sound.samples.begin(), sound.samples.begin() + 2 * kLeadIn);
        return sound;
    }

    static fs::path root;
    static std::vector<std::string> environment;
    static Sound input;
    static int runs;
};

fs::path ArdourRender::root;
std::vector<std::string> ArdourRender::environment;
Sound ArdourRender::input;
int ArdourRender::runs = 0;

struct Difference {
    double largest = 0.0;  // largest magnitude of a difference
    int64_t samples = 0;   // samples that differ at all
    int64_t beyond = 0;    // samples that differ by more than `allowed` and a float step
};

Difference compare(const Sound& got, const Sound& want, double allowed) {
    Difference d;
    EXPECT_EQ(got.samples.size(), want.samples.size());
    for (size_t i = 0; i < got.samples.size() && i < want.samples.size(); ++i) {
        const float a = static_cast<float>(got.samples[i]), b = static_cast<float>(want.samples[i]);
        if (a == b) continue;
        ++d.samples;
        const double gap = std::fabs(static_cast<double>(a) - static_cast<double>(b));
        d.largest = std::max(d.largest, gap);
        const bool oneStep = a == std::nextafter(b, a);
        if (!oneStep && gap > allowed) ++d.beyond;
    }
    return d;
}

TEST_F(ArdourRender, OutputIsKorvaneRendersWithinArdoursOwnDeviation) {
    // Ardour's own chain: the file through the session with no plug-in.
    const Sound passed = renderInArdour({});
    const Difference own = compare(passed, input, 1.0);
    std::printf("Ardour alone: largest deviation %.3g in %lld of %zu samples\n", own.largest,
                static_cast<long long>(own.samples), input.samples.size());
    // A sample moved further than a rounding of the input would be a fault.
    EXPECT_LE(own.largest, 3e-8);

    struct Case {
        const char* name;
        double values[4];
    };
    const Case cases[] = {
        {"defaults (bypass)", {1.0, 0.382, 0.618, 1.0}},
        {"wet", {0.2, 0.3, 0.5, 1.0}},
        {"inverse", {0.45, 0.6, 0.3, 0.2}},
        {"fast attack and release, little dry", {0.15, 0.0, 0.0, 0.98}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> plugin = {"Korvane"}, controls;
        const char* const options[] = {"--thresh", "--attack", "--release", "--inv-wet"};
        for (int i = 0; i < 4; ++i) {
            plugin.push_back(number(c.values[i]));
            controls.push_back(options[i]);
            controls.push_back(number(c.values[i]));
        }
        const Sound reference = renderWithKorvaneRender(controls);
        Difference d = compare(renderInArdour(plugin), reference, own.largest);
        // On a loaded machine Ardour's dummy backend now and then runs the
        // plug-in on other cycles than it exports (seen once in many runs:
        // every sample off, as from a shifted start). One more render tells
        // that apart from a fault, which repeats.
        if (d.beyond != 0) {
            std::printf("%s: %lld samples off (largest %.3g); rendering in Ardour once more\n", c.name,
                        static_cast<long long>(d.beyond), d.largest);
            d = compare(renderInArdour(plugin), reference, own.largest);
        }
        std::printf("%s: largest difference %.3g in %lld of %zu samples\n", c.name, d.largest,
                    static_cast<long long>(d.samples), reference.samples.size());
        EXPECT_EQ(d.beyond, 0);
        // The dither decides a rounding only within about 2^-27 of a step
        // from a midpoint: a handful of samples at most.
        EXPECT_LE(d.samples - own.samples, static_cast<int64_t>(reference.samples.size()) / 100000 + 2);
    }
}

}  // namespace
