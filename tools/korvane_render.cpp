// korvane-render: renders an audio file through Korvane as a host would,
// through the VST 2.4 plug-in for stereo files and through the mono
// processor, one state per channel, for all others.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "atomic_output.h"
#include "control_state.h"
#include "level_meter.h"
#include "level_plot.h"
#include "mono_engine.h"
#include "render_options.h"
#include "render_report.h"
#include "sound_file.h"
#include "vst_engine.h"
#include "vst_host.h"

namespace korvane {
namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

volatile std::sig_atomic_t gInterrupted = 0;

void onSignal(int) { gInterrupted = 1; }

int report(int status, const std::string& message) {
    std::fprintf(stderr, "korvane-render: %s\n", message.c_str());
    return status;
}

std::string folderOfExecutable() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    std::string s(path);
    const size_t slash = s.find_last_of('/');
    return slash == std::string::npos ? "." : s.substr(0, slash);
}

// Korvane.so next to the executable, then where it installs beside it
// (relative to the executable's folder, or absolute), then in the build tree
// it came from.
std::string findKorvanePlugin() {
    const std::string here = folderOfExecutable();
    std::vector<std::string> candidates = {here + "/Korvane.so", here + "/../vst/Korvane.so"};
#ifdef KORVANE_INSTALLED_PLUGIN
    const std::string installed = KORVANE_INSTALLED_PLUGIN;
    candidates.push_back(installed.front() == '/' ? installed : here + "/" + installed);
#endif
#ifdef KORVANE_BUILT_PLUGIN
    candidates.push_back(KORVANE_BUILT_PLUGIN);
#endif
    for (const std::string& c : candidates)
        if (access(c.c_str(), R_OK) == 0) return c;
    return {};
}

bool readFile(const std::string& path, std::vector<uint8_t>& data, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size, const std::string& name, std::string& error) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = name + ": cannot write: " + std::strerror(errno);
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string controlsText(const ControlSet& controls) {
    std::string s;
    for (int c = 0; c < kNumControls; ++c) {
        if (c > 0) s += "  ";
        s += std::string(kControls[c].name) + " " + number(controlValue(controls, c));
    }
    return s;
}

// The render itself, once the engine is ready: reads the input in large
// pieces, processes them block by block in place, writes them out.
template <class Sample, class Process>
bool renderFrames(SoundReader& reader, SoundWriter& writer, int32_t blockSize, Process process, LevelMeter& inMeter,
                  LevelMeter& outMeter, ProgressBar& progress, int64_t& framesDone, std::string& error) {
    const int channels = reader.format().channels;
    const int64_t perRead = std::max<int64_t>(1, (int64_t{1} << 20) / channels / blockSize) * blockSize;
    std::vector<Sample> buffer(static_cast<size_t>(perRead) * channels);
    for (;;) {
        if (gInterrupted) {
            error = "interrupted; " + std::string("nothing was written");
            return false;
        }
        const int64_t got = reader.read(buffer.data(), perRead);
        if (got <= 0) break;
        inMeter.add(buffer.data(), got);
        for (int64_t at = 0; at < got; at += blockSize) {
            const int64_t n = std::min<int64_t>(blockSize, got - at);
            process(buffer.data() + at * channels, n);
        }
        outMeter.add(buffer.data(), got);
        if (!writer.write(buffer.data(), got, error)) return false;
        framesDone += got;
        progress.update(framesDone);
    }
    const std::string readError = reader.error();
    if (!readError.empty()) {
        error = "cannot read the input: " + readError;
        return false;
    }
    return true;
}

int run(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    RenderOptions options;
    const ParseOutcome parsed = parseRenderOptions(argc, argv, options);
    if (!parsed.ok) return report(kUsage, parsed.error + " (see --help)");
    if (options.help) {
        std::fputs(renderUsage().c_str(), stdout);
        return 0;
    }
    for (const std::string& w : parsed.warnings) report(0, "warning: " + w);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    std::string error;
    SoundReader reader;
    if (!reader.open(options.input, error)) return report(kFailure, error);
    const SoundFormat& in = reader.format();
    if (isSameFile(options.input, options.output) && !options.overwrite)
        return report(kUsage, options.output + ": is the input file; give --overwrite to replace it");
    for (const std::string* extra : {&options.plotFile, &options.saveChunkFile})
        if (!extra->empty() && (isSameFile(options.input, *extra) || isSameFile(options.output, *extra)))
            return report(kUsage, *extra + ": is the input or output file; give the plot or state a file of its own");

    bool stereo = in.channels == 2;
    if (options.engine == EngineChoice::Mono) stereo = false;
    if (options.engine == EngineChoice::Stereo && in.channels != 2)
        return report(kUsage, "--engine stereo: " + options.input + " has " + std::to_string(in.channels) +
                                  (in.channels == 1 ? " channel" : " channels") + ", not 2");
    if (options.useDouble && !stereo) return report(kUsage, "--double: the mono engine has a 32-bit path only");
    if (!stereo && !options.pluginPath.empty())
        report(0, "warning: --plugin is not used: " + options.input + " goes through the mono engine");

    SoundFormat outFormat;
    if (!outputFormat(in, options.format, outFormat, error)) return report(kUsage, error);

    std::vector<uint8_t> chunk;
    if (!options.chunkFile.empty()) {
        if (!readFile(options.chunkFile, chunk, error)) return report(kFailure, error);
        const bool ownPlugin = !stereo || options.pluginPath.empty();
        if (ownPlugin && chunk.size() != kControlStateBytes)
            return report(kFailure, options.chunkFile + ": a saved state has " + std::to_string(kControlStateBytes) +
                                        " bytes, this file has " + std::to_string(chunk.size()));
    }

    // Every file this run writes is staged first, so a failure anywhere
    // leaves all targets as they were.
    AtomicOutput audioOut, plotOut, chunkOut;
    if (!audioOut.begin(options.output, error)) return report(kFailure, error);
    if (!options.plotFile.empty() && !plotOut.begin(options.plotFile, error)) return report(kFailure, error);
    if (!options.saveChunkFile.empty() && !chunkOut.begin(options.saveChunkFile, error)) return report(kFailure, error);

    // Seeding before any instance exists fixes every rand() draw below.
    if (options.seed) std::srand(*options.seed);

    VstHost host;
    VstEngine vstEngine;
    std::unique_ptr<MonoEngine> monoEngine;
    std::vector<uint8_t> savedState;
    std::string settings;
    if (stereo) {
        std::string plugin = options.pluginPath;
        if (plugin.empty()) plugin = findKorvanePlugin();
        if (plugin.empty())
            return report(kFailure,
                          "Korvane.so not found next to korvane-render, where it installs, or in its build tree; "
                          "install or build it, or give --plugin PATH");
        if (!host.load(plugin, error)) return report(kFailure, error);
        if (!vstEngine.prepare(host, plugin, options.blockSize, options.useDouble, error))
            return report(kFailure, error);
        host.open(static_cast<float>(in.sampleRate), options.blockSize, options.useDouble);
        if (!chunk.empty()) host.setChunk(chunk);
        for (int c = 0; c < kNumControls; ++c)
            if (options.controls[c]) host.setParameter(kControls[c].index, *options.controls[c]);
        for (const auto& [index, value] : options.parameters) {
            if (index >= host.numParams())
                return report(kUsage, "--param " + std::to_string(index) + ": the plug-in has " +
                                          std::to_string(host.numParams()) + " parameters");
            host.setParameter(index, value);
        }
        if (!options.saveChunkFile.empty()) {
            savedState = host.getChunk();
            if (savedState.empty()) return report(kFailure, "--save-chunk: the plug-in gave no saved state");
        }
        if (options.pluginPath.empty()) {
            ControlSet now;
            for (int c = 0; c < kNumControls; ++c) setControlValue(now, c, host.getParameter(kControls[c].index));
            settings = controlsText(now) + "  (stereo, VST 2.4";
        } else {
            settings = host.effectName() + "  (stereo, VST 2.4";
        }
        settings += options.useDouble ? ", 64-bit)" : ", 32-bit)";
    } else {
        for (const auto& [index, value] : options.parameters)
            if (!isControlIndex(index))
                return report(kUsage, "--param " + std::to_string(index) + ": the mono engine has " +
                                          std::to_string(kNumControls) + " controls");
        monoEngine = std::make_unique<MonoEngine>(in.channels, static_cast<double>(in.sampleRate));
        ControlSet controls = kDefaultControls;
        if (!chunk.empty()) decodeControlState(chunk.data(), chunk.size(), controls);
        for (int c = 0; c < kNumControls; ++c)
            if (options.controls[c]) setControlValue(controls, c, *options.controls[c]);
        for (const auto& [index, value] : options.parameters) setControlValue(controls, index, value);
        monoEngine->setControls(controls);
        const ControlStateBytes state = encodeControlState(controls);
        savedState.assign(state.begin(), state.end());
        settings = controlsText(controls) + "  (mono processor, " + std::to_string(in.channels) + " channel" +
                   (in.channels == 1 ? ")" : "s)");
    }

    SoundWriter writer;
    if (!writer.open(audioOut.fd(), options.output, outFormat, error)) return report(kFailure, error);

    // Level windows of 10 ms, longer for long files so a plot stays near
    // 1500 points; the frame count is a guess for streams that do not know it.
    const int64_t knownFrames = std::clamp<int64_t>(in.frames, 0, int64_t{1} << 40);
    const int64_t windowFrames =
        std::max<int64_t>(std::max<int64_t>(1, in.sampleRate / 100), (knownFrames + 1499) / 1500);
    LevelMeter inMeter(in.channels, windowFrames), outMeter(in.channels, windowFrames);
    ProgressBar progress(!options.quiet, knownFrames, in.sampleRate);
    int64_t frames = 0;
    bool ok;
    if (stereo && options.useDouble) {
        ok = renderFrames<double>(
            reader, writer, options.blockSize,
            [&](double* p, int64_t n) { vstEngine.process(p, static_cast<int32_t>(n)); }, inMeter, outMeter, progress,
            frames, error);
    } else if (stereo) {
        ok = renderFrames<float>(
            reader, writer, options.blockSize,
            [&](float* p, int64_t n) { vstEngine.process(p, static_cast<int32_t>(n)); }, inMeter, outMeter, progress,
            frames, error);
    } else {
        ok = renderFrames<float>(
            reader, writer, options.blockSize,
            [&](float* p, int64_t n) { monoEngine->process(p, static_cast<uint32_t>(n)); }, inMeter, outMeter, progress,
            frames, error);
    }
    progress.clear();
    host.close();
    if (!ok) return report(kFailure, error);
    if (!writer.close(error)) return report(kFailure, error);
    inMeter.finish();
    outMeter.finish();

    if (!options.plotFile.empty()) {
        LevelPlotData plot;
        plot.title = "korvane-render: " + options.input + " \u2192 " + options.output;
        plot.subtitle = settings;
        plot.sampleRate = in.sampleRate;
        plot.windowFrames = static_cast<double>(windowFrames);
        plot.inputPeaks = inMeter.windows();
        plot.outputPeaks = outMeter.windows();
        const std::string svg = levelPlotSvg(plot);
        if (!writeAll(plotOut.fd(), svg.data(), svg.size(), options.plotFile, error)) return report(kFailure, error);
    }
    if (!options.saveChunkFile.empty() &&
        !writeAll(chunkOut.fd(), savedState.data(), savedState.size(), options.saveChunkFile, error))
        return report(kFailure, error);

    // The audio goes last of the staged files: until it is in place, a
    // failure leaves the render's main target untouched.
    if (!options.plotFile.empty() && !plotOut.commit(error)) return report(kFailure, error);
    if (!options.saveChunkFile.empty() && !chunkOut.commit(error)) return report(kFailure, error);
    if (!audioOut.commit(error)) return report(kFailure, error);

    RenderSummary summary;
    summary.frames = frames;
    summary.sampleRate = in.sampleRate;
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    summary.peakIn = inMeter.peak();
    summary.peakOut = outMeter.peak();
    std::printf("%s: %s\n", options.output.c_str(), summaryLine(summary).c_str());
    return 0;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
    try {
        return korvane::run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "korvane-render: out of memory\n");
        return 1;
    }
}
