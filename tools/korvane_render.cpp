// korvane-render: renders an audio file through Korvane as a host would,
// through the VST 2.4 plug-in for stereo files and through the mono
// processor, one state per channel, for all others.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "atomic_output.h"
#include "chunk_file.h"
#include "control_state.h"
#include "file_identity.h"
#include "input_extent.h"
#include "level_meter.h"
#include "level_plot.h"
#include "mono_engine.h"
#include "output_container.h"
#include "render_options.h"
#include "render_report.h"
#include "signal_cleanup.h"
#include "sound_file.h"
#include "vst_engine.h"
#include "vst_host.h"

namespace korvane {
namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

// Samples in one processing block, all channels together: bounds the
// buffers (128 MiB of doubles) whatever --block and the channel count are.
constexpr int64_t kMaxBlockSamples = int64_t{1} << 24;

int report(int status, const std::string& message) {
    std::fprintf(stderr, "korvane-render: %s\n", message.c_str());
    return status;
}

[[maybe_unused]] std::string folderOfExecutable() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    std::string s(path);
    const size_t slash = s.find_last_of('/');
    return slash == std::string::npos ? "." : s.substr(0, slash);
}

// Korvane.so when no --plugin is given, or empty with the reason in error.
// The build tree's binary takes the plug-in built with it; an installed one
// looks only where the plug-in installs relative to it (or in its absolute
// folder), so that it never loads from a folder of the machine it was built
// on.
std::string findKorvanePlugin(std::string& error) {
#if defined(KORVANE_BUILT_PLUGIN)
    const std::string path = KORVANE_BUILT_PLUGIN;
    const char* remedy = "build it";
#elif defined(KORVANE_INSTALLED_PLUGIN)
    const std::string installed = KORVANE_INSTALLED_PLUGIN;
    const std::string path = installed.front() == '/' ? installed : folderOfExecutable() + "/" + installed;
    const char* remedy = "install it there with korvane-render";
#else
    const std::string path;
    const char* remedy = "";
#endif
    if (!path.empty() && access(path.c_str(), R_OK) == 0) return path;
    error = path.empty() ? "this korvane-render was built without Korvane.so; give --plugin PATH"
                         : "Korvane.so not found at " + path + " (" + remedy + ", or give --plugin PATH)";
    return {};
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

// No two of the files a run reads and writes may be one file, whatever the
// names: nothing would be read after it was replaced, or written twice.
// OUTPUT may be INPUT with --overwrite, and --save-chunk may be --chunk:
// each is read whole before anything is replaced.
bool checkDistinctFiles(const RenderOptions& options, std::string& error) {
    struct Role {
        std::string name;
        const std::string& path;
        bool written;
    };
    const Role roles[] = {{"INPUT", options.input, false},
                          {"OUTPUT", options.output, true},
                          {"--chunk", options.chunkFile, false},
                          {"--plot", options.plotFile, true},
                          {"--save-chunk", options.saveChunkFile, true}};
    constexpr size_t kRoles = std::size(roles);
    FileIdentity ids[kRoles];
    for (size_t i = 0; i < kRoles; ++i)
        if (!roles[i].path.empty()) ids[i] = identifyFile(roles[i].path);
    for (size_t i = 0; i < kRoles; ++i) {
        for (size_t j = i + 1; j < kRoles; ++j) {
            const Role &a = roles[i], &b = roles[j];
            if (a.path.empty() || b.path.empty() || !(a.written || b.written) || !sameFile(ids[i], ids[j])) continue;
            if (a.name == "INPUT" && b.name == "OUTPUT") {
                if (options.overwrite) continue;
                error = b.path + ": is the input file; give --overwrite to replace it";
            } else if (a.name == "--chunk" && b.name == "--save-chunk") {
                continue;
            } else if ((a.name == "INPUT" || a.name == "OUTPUT") && (b.name == "--plot" || b.name == "--save-chunk")) {
                error = b.path + ": is the input or output file; give the plot or state a file of its own";
            } else {
                error = b.path + ": " + a.name + " and " + b.name + " name the same file; give each a file of its own";
            }
            return false;
        }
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
    // From here a signal removes this run's temporary files and ends it
    // with status 1, wherever it arrives (a blocked read included).
    installCleanupHandlers("korvane-render");
    for (const std::string& w : parsed.warnings) report(0, "warning: " + w);

    std::string error;
    if (!checkDistinctFiles(options, error)) return report(kUsage, error);
    SoundReader reader;
    if (!reader.open(options.input, error)) return report(kFailure, error);
    const SoundFormat& in = reader.format();

    bool stereo = in.channels == 2;
    if (options.engine == EngineChoice::Mono) stereo = false;
    if (options.engine == EngineChoice::Stereo && in.channels != 2)
        return report(kUsage, "--engine stereo: " + options.input + " has " + std::to_string(in.channels) +
                                  (in.channels == 1 ? " channel" : " channels") + ", not 2");
    if (options.useDouble && !stereo) return report(kUsage, "--double: the mono engine has a 32-bit path only");
    if (!stereo && !options.pluginPath.empty())
        report(0, "warning: --plugin is not used: " + options.input + " goes through the mono engine");
    if (int64_t{options.blockSize} * in.channels > kMaxBlockSamples)
        return report(kUsage, "--block " + std::to_string(options.blockSize) + ": too large for " +
                                  std::to_string(in.channels) + " channels (a block holds at most " +
                                  std::to_string(kMaxBlockSamples) + " samples); at most " +
                                  std::to_string(kMaxBlockSamples / in.channels) + " frames for this file");

    SoundFormat outFormat;
    if (!outputFormat(in, options.format, outFormat, error)) return report(kUsage, error);
    ContainerPlan plan;
    if (!planContainer(outFormat, reader.isRegularFile() ? in.frames : -1, options.output, plan, error))
        return report(kFailure, error);
    if (reader.isRegularFile()) {
        const std::string extent = inputExtentWarning(reader.fd(), in, reader.dataOffset(), options.input);
        if (!extent.empty()) report(0, "warning: " + extent);
    }

    // Korvane's saved state has its fixed size; another plug-in's is bounded.
    const bool ownPlugin = !stereo || options.pluginPath.empty();
    const size_t chunkLimit = ownPlugin ? kControlStateBytes : kMaxForeignChunkBytes;
    std::vector<uint8_t> chunk;
    if (!options.chunkFile.empty()) {
        if (!readChunkFile(options.chunkFile, chunkLimit, chunk, error)) return report(kFailure, error);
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
        if (plugin.empty()) plugin = findKorvanePlugin(error);
        if (plugin.empty()) return report(kFailure, error);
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
            if (!host.getChunk(chunkLimit, savedState, error)) return report(kFailure, "--save-chunk: " + error);
            if (ownPlugin && savedState.size() != kControlStateBytes)
                return report(kFailure, "--save-chunk: the plug-in's saved state has " +
                                            std::to_string(savedState.size()) + " bytes, not " +
                                            std::to_string(kControlStateBytes));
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
    if (!writer.open(audioOut.fd(), options.output, plan, error)) return report(kFailure, error);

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
    if (reader.isRegularFile() && frames < in.frames)
        report(0, "warning: " + options.input + ": ended after " + std::to_string(frames) + " of the " +
                      std::to_string(in.frames) + " frames its header states");

    // The core's answer stands, but is not hidden: counted, reported, and
    // written as 0 where the encoding has no NaN.
    const int64_t nonFinite = outMeter.nonFinite();
    if (nonFinite > 0) {
        const std::string what = options.output + ": " + std::to_string(nonFinite) + " output sample" +
                                 (nonFinite == 1 ? " is" : "s are") + " NaN or infinite";
        if (options.strict) return report(kFailure, what + "; nothing was written (--strict)");
        report(0, "warning: " + what +
                      (isIntegerFormat(outFormat.format) ? " (written as 0)" : " (kept as they are in float samples)"));
    }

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

    // Everything is written; every target is flushed and checked before the
    // first rename, and the audio goes last. From here on a signal waits:
    // the outcome no longer depends on it.
    SignalBlock block;
    block.holdForGood();
    std::vector<AtomicOutput*> outputs;
    if (!options.plotFile.empty()) outputs.push_back(&plotOut);
    if (!options.saveChunkFile.empty()) outputs.push_back(&chunkOut);
    outputs.push_back(&audioOut);
    if (!commitInOrder(outputs, error)) return report(kFailure, error);

    RenderSummary summary;
    summary.frames = frames;
    summary.sampleRate = in.sampleRate;
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    summary.peakIn = inMeter.peak();
    summary.peakOut = outMeter.peak();
    summary.nonFiniteOut = nonFinite;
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
