// korvane-render: renders an audio file through Korvane as a host would,
// through the VST 2.4 plug-in for stereo files and through the mono
// processor, one state per channel, for all others. A run plans and checks
// everything it can first, stages its targets, sets up the engine, renders
// through it (render_engine.h), then commits the targets and reports.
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
#include <optional>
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

// Exit statuses: 2 says the request cannot be met as given, 1 that something failed while carrying
// it out.
constexpr int kFailure = 1;
constexpr int kUsage = 2;

// Samples in one processing block, all channels together: bounds the
// buffers (128 MiB of doubles) whatever --block and the channel count are.
constexpr int64_t kMaxBlockSamples = int64_t{1} << 24;

// Hands the status back so that a caller can print and leave in one statement, return report(...).
// Warnings pass 0 and drop the result.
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

// Repeats until all bytes are out, since one write may accept fewer than asked. name is the path
// shown in the error; callers pass the final target there while fd belongs to the staged file.
bool writeAll(int fd, const void* data, size_t size, const std::string& name, std::string& error) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        // Interrupted before anything was written, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too; otherwise a descriptor that accepts nothing would keep the
        // loop running for good.
        if (n <= 0) {
            error = name + ": cannot write: " + std::strerror(errno);
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// %g drops trailing zeros, so 0.5 stays 0.5 and not 0.500000.
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// One line of name and value pairs, two spaces apart, used both for the plug-in's controls and for
// the mono engine's.
std::string controlsText(const ControlSet& controls) {
    std::string s;
    for (int c = 0; c < kNumControls; ++c) {
        if (c > 0) s += "  ";
        s += std::string(kControls[c].name) + " " + number(controlValue(controls, c));
    }
    return s;
}

// No two of the files a run reads and writes may be one file, whatever the
// names: nothing would be read after it was replaced, or written twice.
// OUTPUT may be INPUT with --overwrite, and --save-chunk may be --chunk:
// each is read whole before anything is replaced.
bool checkDistinctFiles(const RenderOptions& options, std::string& error) {
    // path refers into the options, so a Role must not outlive them. written marks the files this
    // run replaces.
    struct Role {
        std::string name;
        const std::string& path;
        bool written;
    };
    // The order of the rows matters: the loops below visit each pair once with the earlier row as
    // a, and the tests on names rely on that. OUTPUT as a with INPUT as b cannot occur.
    const Role roles[] = {{"INPUT", options.input, false},
                          {"OUTPUT", options.output, true},
                          {"--chunk", options.chunkFile, false},
                          {"--plot", options.plotFile, true},
                          {"--save-chunk", options.saveChunkFile, true}};
    constexpr size_t kRoles = std::size(roles);
    // An unused option keeps a default identity, which is not compared because its empty path is
    // skipped below.
    FileIdentity ids[kRoles];
    for (size_t i = 0; i < kRoles; ++i)
        if (!roles[i].path.empty()) ids[i] = identifyFile(roles[i].path);
    for (size_t i = 0; i < kRoles; ++i) {
        for (size_t j = i + 1; j < kRoles; ++j) {
            const Role &a = roles[i], &b = roles[j];
            // Two files that are only read may be the same, so INPUT and --chunk pass here.
            if (a.path.empty() || b.path.empty() || !(a.written || b.written) || !sameFile(ids[i], ids[j])) continue;
            if (a.name == "INPUT" && b.name == "OUTPUT") {
                if (options.overwrite) continue;
                error = b.path + ": is the input file; give --overwrite to replace it";
            } else if (a.name == "--chunk" && b.name == "--save-chunk") {
                continue;
            } else if ((a.name == "INPUT" || a.name == "OUTPUT") && (b.name == "--plot" || b.name == "--save-chunk")) {
                error = b.path + ": is the input or output file; give the plot or state a file of its own";
            } else {
                // The pairs left for this message are OUTPUT with --chunk, --chunk with --plot,
                // and --plot with --save-chunk.
                error = b.path + ": " + a.name + " and " + b.name + " name the same file; give each a file of its own";
            }
            return false;
        }
    }
    return true;
}

// What a run renders, once its command line, its input and the targets'
// formats are checked.
struct RenderPlan {
    RenderOptions options;
    SoundReader reader;  // open on INPUT
    bool stereo = false;
    // Korvane's own saved state (any mono render, or the stereo one through
    // the Korvane.so found here) has its fixed size; another plug-in's is
    // bounded.
    bool ownPlugin = true;
    size_t chunkLimit = kControlStateBytes;
    std::vector<uint8_t> chunk;  // --chunk's bytes, if given
    SoundFormat outFormat;
    ContainerPlan container;
};

// Plans the run from its command line and checks everything that can be
// checked before a file is written. The exit status when the run ends here
// (--help, or a mistake), nothing when it goes on.
std::optional<int> planRender(int argc, char** argv, RenderPlan& plan) {
    RenderOptions& options = plan.options;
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
    SoundReader& reader = plan.reader;
    if (!reader.open(options.input, error)) return report(kFailure, error);
    const SoundFormat& in = reader.format();

    plan.stereo = in.channels == 2 && options.engine != EngineChoice::Mono;
    if (options.engine == EngineChoice::Stereo && in.channels != 2)
        return report(kUsage, "--engine stereo: " + options.input + " has " + std::to_string(in.channels) +
                                  (in.channels == 1 ? " channel" : " channels") + ", not 2");
    if (options.useDouble && !plan.stereo) return report(kUsage, "--double: the mono engine has a 32-bit path only");
    if (!plan.stereo && !options.pluginPath.empty())
        report(0, "warning: --plugin is not used: " + options.input + " goes through the mono engine");
    if (int64_t{options.blockSize} * in.channels > kMaxBlockSamples)
        return report(kUsage, "--block " + std::to_string(options.blockSize) + ": too large for " +
                                  std::to_string(in.channels) + " channels (a block holds at most " +
                                  std::to_string(kMaxBlockSamples) + " samples); at most " +
                                  std::to_string(kMaxBlockSamples / in.channels) + " frames for this file");

    if (!outputFormat(in, options.format, plan.outFormat, error)) return report(kUsage, error);
    if (!planContainer(plan.outFormat, reader.isRegularFile() ? in.frames : -1, options.output, plan.container, error))
        return report(kFailure, error);
    if (reader.isRegularFile()) {
        const std::string extent = inputExtentWarning(reader.fd(), in, reader.dataOffset(), options.input);
        if (!extent.empty()) report(0, "warning: " + extent);
    }

    plan.ownPlugin = !plan.stereo || options.pluginPath.empty();
    plan.chunkLimit = plan.ownPlugin ? kControlStateBytes : kMaxForeignChunkBytes;
    if (!options.chunkFile.empty()) {
        if (!readChunkFile(options.chunkFile, plan.chunkLimit, plan.chunk, error)) return report(kFailure, error);
        if (plan.ownPlugin && plan.chunk.size() != kControlStateBytes)
            return report(kFailure, options.chunkFile + ": a saved state has " + std::to_string(kControlStateBytes) +
                                        " bytes, this file has " + std::to_string(plan.chunk.size()));
    }
    return std::nullopt;
}

// Every file this run writes, staged, so that a failure anywhere leaves all
// targets as they were.
struct StagedTargets {
    AtomicOutput audio, plot, chunk;
};

std::optional<int> stageTargets(const RenderOptions& options, StagedTargets& targets) {
    std::string error;
    if (!targets.audio.begin(options.output, error)) return report(kFailure, error);
    if (!options.plotFile.empty() && !targets.plot.begin(options.plotFile, error)) return report(kFailure, error);
    if (!options.saveChunkFile.empty() && !targets.chunk.begin(options.saveChunkFile, error))
        return report(kFailure, error);
    return std::nullopt;
}

// An engine ready to render, with what the run reports of it: the settings
// for the plot and the saved state for --save-chunk.
struct ReadyEngine {
    std::unique_ptr<RenderEngine> engine;
    std::vector<uint8_t> savedState;
    std::string settings;
};

std::optional<int> setUpVstEngine(const RenderPlan& plan, ReadyEngine& ready) {
    const RenderOptions& options = plan.options;
    std::string error;
    std::string plugin = options.pluginPath;
    if (plugin.empty()) plugin = findKorvanePlugin(error);
    if (plugin.empty()) return report(kFailure, error);
    auto engine = std::make_unique<VstEngine>();
    if (!engine->start(plugin, static_cast<float>(plan.reader.format().sampleRate), options.blockSize,
                       options.useDouble, error))
        return report(kFailure, error);
    VstHost& host = engine->host();
    if (!plan.chunk.empty()) host.setChunk(plan.chunk);
    for (int c = 0; c < kNumControls; ++c)
        if (options.controls[c]) host.setParameter(kControls[c].index, *options.controls[c]);
    for (const auto& [index, value] : options.parameters) {
        if (index >= host.numParams())
            return report(kUsage, "--param " + std::to_string(index) + ": the plug-in has " +
                                      std::to_string(host.numParams()) + " parameters");
        host.setParameter(index, value);
    }
    if (!options.saveChunkFile.empty()) {
        if (!host.getChunk(plan.chunkLimit, ready.savedState, error)) return report(kFailure, "--save-chunk: " + error);
        if (plan.ownPlugin && ready.savedState.size() != kControlStateBytes)
            return report(kFailure, "--save-chunk: the plug-in's saved state has " +
                                        std::to_string(ready.savedState.size()) + " bytes, not " +
                                        std::to_string(kControlStateBytes));
    }
    if (options.pluginPath.empty()) {
        ControlSet now;
        for (int c = 0; c < kNumControls; ++c) setControlValue(now, c, host.getParameter(kControls[c].index));
        ready.settings = controlsText(now) + "  (stereo, VST 2.4";
    } else {
        ready.settings = host.effectName() + "  (stereo, VST 2.4";
    }
    ready.settings += options.useDouble ? ", 64-bit)" : ", 32-bit)";
    ready.engine = std::move(engine);
    return std::nullopt;
}

std::optional<int> setUpMonoEngine(const RenderPlan& plan, ReadyEngine& ready) {
    const RenderOptions& options = plan.options;
    const SoundFormat& in = plan.reader.format();
    for (const auto& [index, value] : options.parameters)
        if (!isControlIndex(index))
            return report(kUsage, "--param " + std::to_string(index) + ": the mono engine has " +
                                      std::to_string(kNumControls) + " controls");
    auto engine = std::make_unique<MonoEngine>(in.channels, static_cast<double>(in.sampleRate));
    ControlSet controls = kDefaultControls;
    if (!plan.chunk.empty()) decodeControlState(plan.chunk.data(), plan.chunk.size(), controls);
    for (int c = 0; c < kNumControls; ++c)
        if (options.controls[c]) setControlValue(controls, c, *options.controls[c]);
    for (const auto& [index, value] : options.parameters) setControlValue(controls, index, value);
    engine->setControls(controls);
    const ControlStateBytes state = encodeControlState(controls);
    ready.savedState.assign(state.begin(), state.end());
    ready.settings = controlsText(controls) + "  (mono processor, " + std::to_string(in.channels) + " channel" +
                     (in.channels == 1 ? ")" : "s)");
    ready.engine = std::move(engine);
    return std::nullopt;
}

// The input's frame count as its header states it, bounded; 0 for streams
// that do not know it.
int64_t statedFrames(const SoundFormat& in) { return std::clamp<int64_t>(in.frames, 0, int64_t{1} << 40); }

// What a finished render leaves for the files written beside the audio and
// for the summary. Level windows of 10 ms, longer for long files so a plot
// stays near 1500 points; the frame count is a guess for streams that do
// not know it.
struct RenderResult {
    explicit RenderResult(const SoundFormat& in)
        : windowFrames(std::max<int64_t>(std::max<int64_t>(1, in.sampleRate / 100), (statedFrames(in) + 1499) / 1500)),
          inMeter(in.channels, windowFrames),
          outMeter(in.channels, windowFrames) {}
    int64_t windowFrames;
    LevelMeter inMeter, outMeter;
    int64_t frames = 0;
};

// Renders the input through the engine into the staged audio target, whole.
std::optional<int> render(RenderPlan& plan, RenderEngine& engine, StagedTargets& targets, RenderResult& result) {
    const RenderOptions& options = plan.options;
    const SoundFormat& in = plan.reader.format();
    std::string error;
    SoundWriter writer;
    if (!writer.open(targets.audio.fd(), options.output, plan.container, error)) return report(kFailure, error);

    ProgressBar progress(!options.quiet, statedFrames(in), in.sampleRate);
    RenderStreams streams{plan.reader, writer, options.blockSize, result.inMeter, result.outMeter, progress, 0, {}};
    const bool ok = engine.render(streams);
    result.frames = streams.frames;
    progress.clear();
    engine.finish();
    if (!ok) return report(kFailure, streams.error);
    if (!writer.close(error)) return report(kFailure, error);
    result.inMeter.finish();
    result.outMeter.finish();
    if (plan.reader.isRegularFile() && result.frames < in.frames)
        report(0, "warning: " + options.input + ": ended after " + std::to_string(result.frames) + " of the " +
                      std::to_string(in.frames) + " frames its header states");

    // The core's answer stands, but is not hidden: counted, reported, and
    // written as 0 where the encoding has no NaN.
    const int64_t nonFinite = result.outMeter.nonFinite();
    if (nonFinite > 0) {
        const std::string what = options.output + ": " + std::to_string(nonFinite) + " output sample" +
                                 (nonFinite == 1 ? " is" : "s are") + " NaN or infinite";
        if (options.strict) return report(kFailure, what + "; nothing was written (--strict)");
        report(0, "warning: " + what +
                      (isIntegerFormat(plan.outFormat.format) ? " (written as 0)"
                                                              : " (kept as they are in float samples)"));
    }
    return std::nullopt;
}

// Writes the plot and the saved state into their staged targets, then puts
// every target in place. From here on a signal waits: the outcome no longer
// depends on it.
std::optional<int> commit(const RenderPlan& plan, const ReadyEngine& ready, const RenderResult& result,
                          StagedTargets& targets) {
    const RenderOptions& options = plan.options;
    std::string error;
    if (!options.plotFile.empty()) {
        LevelPlotData plot;
        plot.title = "korvane-render: " + options.input + " \u2192 " + options.output;
        plot.subtitle = ready.settings;
        plot.sampleRate = plan.reader.format().sampleRate;
        plot.windowFrames = static_cast<double>(result.windowFrames);
        plot.inputPeaks = result.inMeter.windows();
        plot.outputPeaks = result.outMeter.windows();
        const std::string svg = levelPlotSvg(plot);
        if (!writeAll(targets.plot.fd(), svg.data(), svg.size(), options.plotFile, error))
            return report(kFailure, error);
    }
    if (!options.saveChunkFile.empty() &&
        !writeAll(targets.chunk.fd(), ready.savedState.data(), ready.savedState.size(), options.saveChunkFile, error))
        return report(kFailure, error);

    // Everything is written; every target is flushed and checked before the
    // first rename, and the audio goes last.
    SignalBlock block;
    block.holdForGood();
    std::vector<AtomicOutput*> outputs;
    if (!options.plotFile.empty()) outputs.push_back(&targets.plot);
    if (!options.saveChunkFile.empty()) outputs.push_back(&targets.chunk);
    outputs.push_back(&targets.audio);
    if (!commitInOrder(outputs, error)) return report(kFailure, error);
    return std::nullopt;
}

// The line a successful run ends with, on stdout.
void printSummary(const RenderPlan& plan, const RenderResult& result, std::chrono::steady_clock::time_point started) {
    RenderSummary summary;
    summary.frames = result.frames;
    summary.sampleRate = plan.reader.format().sampleRate;
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    summary.peakIn = result.inMeter.peak();
    summary.peakOut = result.outMeter.peak();
    summary.nonFiniteOut = result.outMeter.nonFinite();
    std::printf("%s: %s\n", plan.options.output.c_str(), summaryLine(summary).c_str());
}

int run(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    RenderPlan plan;
    if (const auto end = planRender(argc, argv, plan)) return *end;
    StagedTargets targets;
    if (const auto end = stageTargets(plan.options, targets)) return *end;

    // Seeding before any instance exists fixes every rand() draw below.
    if (plan.options.seed) std::srand(*plan.options.seed);
    ReadyEngine ready;
    if (const auto end = plan.stereo ? setUpVstEngine(plan, ready) : setUpMonoEngine(plan, ready)) return *end;

    RenderResult result(plan.reader.format());
    if (const auto end = render(plan, *ready.engine, targets, result)) return *end;
    if (const auto end = commit(plan, ready, result, targets)) return *end;

    printSummary(plan, result, started);
    return 0;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
    try {
        return korvane::run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Prints a plain literal instead of calling report(), whose std::string argument might
        // need memory again. The status equals kFailure.
        std::fprintf(stderr, "korvane-render: out of memory\n");
        return 1;
    }
}
