// korvane-guide-images: makes the pictures of the user's guide. It writes
// the built-in example and simple test signals, renders them through
// korvane-render (and so through the built VST 2.4 plug-in, as a user
// would), measures what came out and draws SVGs into a folder. The same
// build gives the same bytes: fixed signals, a fixed dither seed, fixed
// number formats.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "block_coefficients.h"
#include "controls.h"
#include "curve_plot.h"
#include "example_signal.h"
#include "level_meter.h"
#include "render_options.h"
#include "sound_file.h"

namespace korvane {
namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

struct Failure {
    std::string message;
};

std::string absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) throw Failure{std::string("cannot read the current folder: ") + std::strerror(errno)};
    return std::string(cwd) + "/" + path;
}

// A mono signal written as a stereo WAV file (both channels the same), in
// the work folder.
void writeSignal(const std::string& name, const std::vector<float>& mono) {
    std::string error;
    if (!writeFloatWav(name, interleave({kRate, mono, mono}), 2, kRate, error)) throw Failure{error};
}

// Runs korvane-render in the work folder with these arguments (the dither
// seeded, no progress bar); any exit status but 0 is a failure.
void render(const std::string& tool, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{tool, "--quiet", "--seed", "1"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) throw Failure{std::string("cannot start korvane-render: ") + std::strerror(errno)};
    if (child == 0) {
        const int out = ::open("/dev/null", O_WRONLY);
        if (out >= 0) dup2(out, STDOUT_FILENO);
        execv(argv[0], argv.data());
        std::fprintf(stderr, "korvane-guide-images: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) throw Failure{std::string("waiting for korvane-render: ") + std::strerror(errno)};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (size_t i = 4; i < words.size(); ++i) line += " " + words[i];
        throw Failure{"korvane-render" + line + ": failed"};
    }
}

std::vector<std::string> controlArguments(float thresh, float attack, float release, float invWet) {
    std::vector<std::string> a;
    const float values[] = {thresh, attack, release, invWet};
    for (int c = 0; c < kNumControls; ++c) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", static_cast<double>(values[c]));
        a.push_back("--" + controlOptionName(c));
        a.push_back(number);
    }
    return a;
}

// Peak magnitude (over both channels) of each window of a file.
std::vector<float> windowPeaks(const std::string& name, int64_t windowFrames) {
    SoundReader reader;
    std::string error;
    if (!reader.open(name, error)) throw Failure{error};
    LevelMeter meter(reader.format().channels, windowFrames);
    std::vector<float> block(static_cast<size_t>(4096 * reader.format().channels));
    for (int64_t n; (n = reader.read(block.data(), 4096)) > 0;) meter.add(block.data(), n);
    meter.finish();
    return meter.windows();
}

std::string readWhole(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) throw Failure{name + ": cannot read"};
    return text.str();
}

// The work folder holds only plain files of this run.
void removeFolder(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                unlink((path + "/" + entry->d_name).c_str());
        closedir(dir);
    }
    rmdir(path.c_str());
}

class Pictures {
public:
    explicit Pictures(std::string folder) : folder_(std::move(folder)) {}
    void write(const std::string& name, const std::string& svg) {
        const std::string path = folder_ + "/" + name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << svg;
        out.close();
        if (!out) throw Failure{path + ": cannot write"};
        std::printf("%s\n", path.c_str());
    }

private:
    std::string folder_;
};

// A drum hit: a falling-pitch kick with a noise burst, on a held bass note.
std::vector<float> drumHits() {
    std::vector<float> s(static_cast<size_t>(kRate * 2));
    uint32_t noise = 0x2545F491u;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double bass = 0.1 * std::sin(2 * kPi * 82.5 * t);
        const double since = std::fmod(t, 1.0) - 0.2;  // a hit at 0.2 s and at 1.2 s
        double hit = 0;
        if (since >= 0) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const double white = static_cast<double>(noise) / 2147483648.0 - 1.0;
            hit = 0.8 * std::exp(-since * 14) * std::sin(2 * kPi * (45 + 110 * std::exp(-since * 35)) * since) +
                  0.25 * std::exp(-since * 40) * white;
        }
        s[i] = static_cast<float>(bass + hit);
    }
    return s;
}

// A 440 Hz sine whose level rises evenly in dB, slowly enough for the
// detector to follow.
constexpr double kSweepFrom = -48, kSweepTo = 0, kSweepSeconds = 24;
std::vector<float> levelSweep() {
    std::vector<float> s(static_cast<size_t>(kRate * kSweepSeconds));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double db = kSweepFrom + (kSweepTo - kSweepFrom) * t / kSweepSeconds;
        s[i] = static_cast<float>(std::pow(10.0, db / 20) * std::sin(2 * kPi * 440 * t));
    }
    return s;
}

std::vector<float> steadyTone(double dbfs, double seconds) {
    std::vector<float> s(static_cast<size_t>(kRate * seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(std::pow(10.0, dbfs / 20) * std::sin(2 * kPi * 440 * static_cast<double>(i) / kRate));
    return s;
}

const char* const kColours[] = {"#2a6fb0", "#2a8a3e", "#e0701e", "#b03a8c", "#666666"};

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Level over time: korvane-render's own plot of one render.
void timePictures(const std::string& tool, Pictures& pictures) {
    std::string error;
    const StereoSignal example = makeExampleSignal();
    if (!writeFloatWav("example.wav", interleave(example), 2, kRate, error)) throw Failure{error};
    render(tool, [&] {
        auto a = controlArguments(0.2f, 0.3f, 0.5f, 1.0f);
        a.insert(a.end(), {"--plot", "example.svg", "example.wav", "example-out.wav"});
        return a;
    }());
    pictures.write("example.svg", readWhole("example.svg"));

    writeSignal("drum-hit.wav", drumHits());
    const struct {
        const char* name;
        float attack, release;
    } settings[] = {{"fast", 0.0f, 0.2f}, {"default", 0.382f, 0.618f}, {"slow", 0.6f, 0.8f}};
    for (const auto& s : settings) {
        const std::string svg = std::string("drum-hit-") + s.name + ".svg";
        auto a = controlArguments(0.35f, s.attack, s.release, 1.0f);
        a.insert(a.end(), {"--plot", svg, "drum-hit.wav", std::string("drum-hit-") + s.name + ".wav"});
        render(tool, a);
        pictures.write(svg, readWhole(svg));
    }
}

// Output level against input level from the slow sweep, one curve per
// Thresh value, in one mode.
void staticCurve(const std::string& tool, Pictures& pictures, bool wet) {
    const float invWet = wet ? 1.0f : 0.0f;
    const float threshes[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    const int64_t window = kRate / 10;
    const std::vector<float> in = windowPeaks("sweep.wav", window);
    CurvePlotData plot;
    plot.title = std::string("Static curve, ") + (wet ? "wet mode (Inv/Wet 1)" : "inverse mode (Inv/Wet 0)");
    plot.subtitle = "440 Hz sine rising from -48 to 0 dBFS over 24 s; Attack 0.382, Release 0.618 (defaults)";
    plot.xTitle = "input level (dBFS, peak)";
    plot.xMin = kSweepFrom;
    plot.xMax = kSweepTo;
    plot.xStep = 6;
    plot.note = "peak per 100 ms window";
    PlotPanel panel{"output level (dBFS, peak)", -66, 12, 6, 480, {}, {}, PlotPanel::Legend::TopLeft};
    panel.curves.push_back({"unchanged", "#999999", true, {{kSweepFrom, kSweepFrom}, {kSweepTo, kSweepTo}}});
    for (size_t k = 0; k < std::size(threshes); ++k) {
        const std::string name = std::string("sweep-") + (wet ? "wet-" : "inverse-") + number(threshes[k]) + ".wav";
        auto a = controlArguments(threshes[k], kControls[1].defaultValue, kControls[2].defaultValue, invWet);
        a.insert(a.end(), {"sweep.wav", name});
        render(tool, a);
        const std::vector<float> out = windowPeaks(name, window);
        PlotCurve c{
            "Thresh " + number(threshes[k]) + (threshes[k] == 1.0f ? " (bypassed)" : ""), kColours[k], false, {}};
        for (size_t w = 10; w + 1 < in.size() && w < out.size(); ++w)  // past the first second
            c.points.push_back({toDbfs(in[w]), toDbfs(out[w])});
        panel.curves.push_back(c);
    }
    plot.panels.push_back(panel);
    pictures.write(std::string("static-curve-") + (wet ? "wet" : "inverse") + ".svg", curvePlotSvg(plot));
}

// What Inv/Wet does: the dry share it sets (from the same coefficient
// function the plug-in runs) and the level of a steady tone rendered at
// each setting.
void dryShare(const std::string& tool, Pictures& pictures) {
    constexpr double kToneDb = -12;
    constexpr float kThresh = 0.25f;
    writeSignal("tone.wav", steadyTone(kToneDb, 1.5));
    CurvePlotData plot;
    plot.title = "Inv/Wet: the two modes and the dry share";
    plot.subtitle = "top: the dry share Inv/Wet sets; bottom: a steady 440 Hz tone at -12 dBFS rendered at Thresh 0.25";
    plot.xTitle = "Inv/Wet";
    plot.xMin = 0;
    plot.xMax = 1;
    plot.xStep = 0.1;
    const std::vector<PlotBand> bands{{0, 0.5, "#f3ecf6", "inverse mode"}, {0.5, 1, "#eaf2ea", "wet mode"}};
    PlotPanel share{"dry share (%)", 0, 100, 20, 220, {}, bands, PlotPanel::Legend::TopRight};
    PlotCurve dry{"", "#2a6fb0", false, {}};
    for (int k = 0; k <= 200; ++k) {
        ControlSet controls = kDefaultControls;
        controls.D = static_cast<float>(k / 200.0);
        dry.points.push_back({controls.D, 100 * computeBlockCoefficients(kRate, controls).dryAmount});
    }
    share.curves.push_back(dry);
    PlotPanel level{"output level (dBFS, peak)", -24, 0, 6, 220, {}, bands, PlotPanel::Legend::BottomRight};
    PlotCurve out{"output", "#e0701e", false, {}};
    for (int k = 0; k <= 40; ++k) {
        const float invWet = static_cast<float>(k / 40.0);
        const std::string name = "tone-" + number(invWet) + ".wav";
        auto a = controlArguments(kThresh, kControls[1].defaultValue, kControls[2].defaultValue, invWet);
        a.insert(a.end(), {"tone.wav", name});
        render(tool, a);
        const std::vector<float> peaks = windowPeaks(name, kRate / 2);  // the last half second: settled
        out.points.push_back({invWet, toDbfs(peaks.at(2))});
    }
    level.curves.push_back({"input", "#7a9cc6", true, {{0, kToneDb}, {1, kToneDb}}});
    level.curves.push_back(out);
    plot.panels = {share, level};
    pictures.write("inv-wet.svg", curvePlotSvg(plot));
}

int run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-guide-images KORVANE-RENDER FOLDER\n");
        return 2;
    }
    try {
        const std::string tool = absolute(argv[1]);
        const std::string folder = absolute(argv[2]);
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            throw Failure{folder + ": cannot create: " + std::strerror(errno)};
        Pictures pictures(folder);
        // The renders run in a folder of their own, so that the file names
        // korvane-render's plots show are short and the same everywhere.
        const char* tmp = std::getenv("TMPDIR");
        std::string work = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvane-guide-XXXXXX";
        if (!mkdtemp(work.data())) throw Failure{std::string("cannot make a work folder: ") + std::strerror(errno)};
        struct Cleanup {
            std::string path;
            ~Cleanup() { removeFolder(path); }
        } cleanup{work};
        if (chdir(work.c_str()) != 0) throw Failure{work + ": " + std::strerror(errno)};
        timePictures(tool, pictures);
        writeSignal("sweep.wav", levelSweep());
        staticCurve(tool, pictures, true);
        staticCurve(tool, pictures, false);
        dryShare(tool, pictures);
        return 0;
    } catch (const Failure& f) {
        std::fprintf(stderr, "korvane-guide-images: %s\n", f.message.c_str());
        return 1;
    }
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) { return korvane::run(argc, argv); }
