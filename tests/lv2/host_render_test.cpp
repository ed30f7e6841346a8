// The installed bundle rendered by LV2 hosts nobody here wrote: lv2apply
// (lilv, one frame per run), lv2file (blocks of 512 and of 37 frames) and
// GStreamer's lv2 element (gst-launch-1.0, the blocks wavparse hands on). Each output is held to the
// core's processing of the same samples. The hosts' processes seed the
// generators with whatever rand() gives there, so the inputs keep clear of
// the denormal guard (no sample below 1.18e-23 in magnitude): then the
// samples before the dither do not depend on the seeds, and only the dither,
// far below a float step, can decide a rounding.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls.h"
#include "plugin_description.h"
#include "sound_files.h"
#include "stereo_processor.h"
#include "tool_runner.h"

namespace {

using namespace korvane;
using korvane::testing::readSound;
using korvane::testing::runTool;
using korvane::testing::Sound;
using korvane::testing::TempFolder;

constexpr int kRate = 48000;
constexpr int64_t kFrames = 60000;

const std::vector<std::string> kEnvironment = {"LV2_PATH=" KORVANE_LV2_INSTALLED_PATH};

// The shared test signal (bursts, tone, silences) with every sample lifted
// to at least 1e-22 in magnitude; a stretch near 1e-20 keeps the quiet end.
Sound clearOfTheGuard(int channels, uint32_t seed) {
    Sound s;
    s.sampleRate = kRate;
    s.channels = channels;
    s.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    s.samples = korvane::testing::testSignal(channels, kFrames, kRate, seed);
    for (size_t i = 0; i < s.samples.size(); ++i)
        if (i / channels >= 20000 && i / channels < 22000) s.samples[i] *= 1e-19;
    korvane::testing::keepClearOfTheGuard(s.samples);
    return s;
}

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

enum class Host { lv2apply, lv2file512, lv2file37, gstreamer };
const char* const kHostNames[] = {"lv2apply", "lv2file -b 512", "lv2file -b 37", "gst-launch-1.0"};

// GStreamer names the element after the URI and its properties after the
// port symbols, with '-' for every other character.
std::string gstName(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    return s;
}

// Renders in.wav to out.wav; only the controls given are set.
void render(Host host, const lv2::PluginInfo& plugin, const std::vector<std::pair<int, float>>& controls,
            const std::string& in, const std::string& out) {
    std::vector<std::string> args;
    std::string program;
    if (host == Host::lv2apply) {
        program = LV2APPLY_EXE;
        args = {"-i", in, "-o", out};
        for (auto [index, value] : controls) {
            args.push_back("-c");
            args.push_back(kControls[index].symbol);
            args.push_back(number(value));
        }
    } else if (host == Host::gstreamer) {
        program = GST_LAUNCH_EXE;
        args = {"-q", "filesrc", "location=" + in, "!", "wavparse", "!", "audioconvert", "!", gstName(plugin.uri)};
        for (auto [index, value] : controls) args.push_back(gstName(kControls[index].symbol) + "=" + number(value));
        for (std::string a : {"!", "audioconvert", "!", "audio/x-raw,format=F32LE", "!", "wavenc", "!", "filesink"})
            args.push_back(a);
        args.push_back("location=" + out);
    } else {
        program = LV2FILE_EXE;
        args = {"-b", host == Host::lv2file512 ? "512" : "37", "--ignore-clipping", "-i", in, "-o", out};
        for (auto [index, value] : controls)
            args.push_back("-p" + std::string(kControls[index].symbol) + ":" + number(value));
    }
    if (host != Host::gstreamer) args.push_back(plugin.uri);
    // GStreamer keeps its plug-in registry in a file of the test's own.
    std::vector<std::string> env = kEnvironment;
    env.push_back("GST_REGISTRY=" + in + ".gst-registry.bin");
    const auto result = runTool(program, args, env);
    ASSERT_EQ(result.status, 0) << program << "\n" << result.out << result.err;
}

// The samples before the dither: the core's 64-bit path, which leaves the
// same state as the 32-bit path. A mono channel is the stereo path with the
// channel on both sides (the detector's larger magnitude is then the one).
std::vector<double> undithered(const Sound& in, bool monoPlugin, ControlSet controls) {
    const int64_t n = in.frames();
    std::vector<double> y(in.samples.size());
    for (int c = 0; c < (monoPlugin ? in.channels : 1); ++c) {
        std::vector<double> l(n), r(n), ol(n), orr(n);
        for (int64_t k = 0; k < n; ++k) {
            l[k] = in.samples[k * in.channels + c];
            r[k] = in.samples[k * in.channels + (monoPlugin ? c : 1)];
        }
        StereoState state{{}, kMinimumSeed, kMinimumSeed};  // the guard never fires: seeds play no part
        const double* ins[2] = {l.data(), r.data()};
        double* outs[2] = {ol.data(), orr.data()};
        processStereoBlock(state, kRate, controls, ins, outs, static_cast<int32_t>(n));
        for (int64_t k = 0; k < n; ++k) {
            if (monoPlugin) {
                y[k * in.channels + c] = ol[k];
            } else {
                y[k * 2] = ol[k];
                y[k * 2 + 1] = orr[k];
            }
        }
    }
    return y;
}

uint32_t bitsOf(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// out must be y rounded to float after a dither term t with
// |t| <= 2^31 * 3.553e-44 * 2^(e + 62), e the exponent of float(y).
// Rounding is monotonic, so out lies between the roundings of y - bound and
// y + bound; where those agree the dither cannot decide and out is exact.
// Returns the number of samples where the dither could decide.
int64_t expectDitheredFrom(const std::vector<double>& y, const Sound& out) {
    EXPECT_EQ(out.samples.size(), y.size());
    int64_t open = 0;
    for (size_t i = 0; i < y.size() && i < out.samples.size(); ++i) {
        const float o = static_cast<float>(out.samples[i]);
        if (std::isnan(y[i]) || std::isinf(y[i])) {
            EXPECT_EQ(std::isnan(o), std::isnan(y[i])) << i;
            if (std::isinf(y[i])) {
                EXPECT_EQ(o, y[i]) << i;
            }
            continue;
        }
        int e = 0;
        std::frexp(static_cast<float>(y[i]), &e);
        const double bound = std::ldexp(2147483648.0 * 3.6e-44, e + 62);
        const float lo = static_cast<float>(y[i] - bound), hi = static_cast<float>(y[i] + bound);
        if (lo != hi) ++open;
        const int64_t steps = static_cast<int64_t>(bitsOf(o)) - static_cast<int64_t>(bitsOf(static_cast<float>(y[i])));
        if (!(lo <= o && o <= hi) || std::llabs(steps) > 1) {
            ADD_FAILURE() << "sample " << i << ": " << o << " from " << y[i];
            return open;
        }
    }
    return open;
}

struct RenderCase {
    const char* name;
    ControlSet controls;
};

const RenderCase kCases[] = {
    {"wet", {0.3f, 0.2f, 0.7f, 0.9f}},
    {"inverse", {0.45f, 0.6f, 0.3f, 0.2f}},
    {"fast attack and release, little dry", {0.15f, 0.0f, 0.0f, 0.98f}},
};

TEST(Lv2Hosts, RenderLikeTheCoreInEveryHost) {
    TempFolder dir;
    const Sound stereo = clearOfTheGuard(2, 11), mono = clearOfTheGuard(1, 23);
    korvane::testing::writeSound(dir / "stereo.wav", stereo);
    korvane::testing::writeSound(dir / "mono.wav", mono);
    struct Job {
        Host host;
        const lv2::PluginInfo* plugin;
        const Sound* input;
        const char* file;
    };
    const Job jobs[] = {
        {Host::lv2apply, &lv2::kStereoPlugin, &stereo, "stereo.wav"},
        {Host::lv2apply, &lv2::kMonoPlugin, &mono, "mono.wav"},
        {Host::lv2file512, &lv2::kStereoPlugin, &stereo, "stereo.wav"},
        {Host::lv2file37, &lv2::kStereoPlugin, &stereo, "stereo.wav"},
        {Host::lv2file512, &lv2::kMonoPlugin, &mono, "mono.wav"},
        {Host::gstreamer, &lv2::kStereoPlugin, &stereo, "stereo.wav"},
        {Host::gstreamer, &lv2::kMonoPlugin, &mono, "mono.wav"},
    };
    int64_t open = 0, total = 0;
    for (const RenderCase& c : kCases) {
        for (const Job& j : jobs) {
            SCOPED_TRACE(std::string(c.name) + ", " + kHostNames[static_cast<int>(j.host)] + ", " + j.plugin->name +
                         ", " + j.file);
            std::vector<std::pair<int, float>> controls;
            for (int i = 0; i < kNumControls; ++i) controls.emplace_back(i, controlValue(c.controls, i));
            render(j.host, *j.plugin, controls, dir / j.file, dir / "out.wav");
            const Sound out = readSound(dir / "out.wav");
            ASSERT_EQ(out.channels, j.input->channels);
            open += expectDitheredFrom(undithered(*j.input, j.plugin == &lv2::kMonoPlugin, c.controls), out);
            total += static_cast<int64_t>(out.samples.size());
        }
    }
    // A handful at most: the dither decides only within about 2^-27 of a
    // step from a rounding midpoint.
    EXPECT_LE(open, total / 100000 + 2);
}

// With the default Thresh of 1.0 the plug-ins bypass: every input sample of
// magnitude at least 1.18e-23 comes out bit for bit. The zeros of the test
// signal come out as the guard's small positive replacement.
TEST(Lv2Hosts, DefaultThreshPassesTheInputThrough) {
    TempFolder dir;
    for (int channels : {2, 1}) {
        Sound in;
        in.sampleRate = kRate;
        in.channels = channels;
        in.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        in.samples = korvane::testing::testSignal(channels, kFrames, kRate, 5);
        korvane::testing::writeSound(dir / "in.wav", in);
        const lv2::PluginInfo& plugin = channels == 2 ? lv2::kStereoPlugin : lv2::kMonoPlugin;
        for (Host host : {Host::lv2apply, Host::lv2file512, Host::gstreamer}) {
            SCOPED_TRACE(std::string(kHostNames[static_cast<int>(host)]) + ", " + plugin.name);
            render(host, plugin, {}, dir / "in.wav", dir / "out.wav");
            const Sound out = readSound(dir / "out.wav");
            ASSERT_EQ(out.samples.size(), in.samples.size());
            int64_t guarded = 0;
            for (size_t i = 0; i < in.samples.size(); ++i) {
                if (std::fabs(in.samples[i]) >= 1.18e-23) {
                    ASSERT_EQ(bitsOf(static_cast<float>(out.samples[i])), bitsOf(static_cast<float>(in.samples[i])))
                        << i;
                } else {
                    ++guarded;
                    ASSERT_TRUE(out.samples[i] > 0.0 && out.samples[i] < 5.1e-8) << i << ": " << out.samples[i];
                }
            }
            EXPECT_GT(guarded, 0);
        }
    }
}

}  // namespace
