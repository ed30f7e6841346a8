// Real-time factor of a 10-minute stereo render (seconds of audio per
// second of wall time): end to end through korvane-render, file reading
// and writing included, and the same processing in memory with the files
// left out. Run with --benchmark_min_time=1 or more; each iteration is a
// whole render.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "atomic_output.h"
#include "controls.h"
#include "example_signal.h"
#include "mono_engine.h"
#include "sound_file.h"
#include "vst_engine.h"
#include "vst_host.h"

// Handed to posix_spawn so that the tool runs with this process's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

namespace korvane {
namespace {

constexpr double kSampleRate = 48000.0;
// Both the length asked of the signal and the numerator of realtime_x, so the two must stay one
// constant. At 48000 Hz it makes 28,800,000 frames, or 230.4 MB of stereo floats.
constexpr double kSeconds = 600.0;
constexpr int kBlock = 512;

// The built-in example stretched to 10 minutes, interleaved.
const std::vector<float>& tenMinutes() {
    // Built on the first call and shared by the benchmarks after that, so those that process in
    // place work on a copy.
    static const std::vector<float> samples = [] {
        const StereoSignal s = makeExampleSignal(kSampleRate, kSeconds);
        std::vector<float> v(2 * s.left.size());
        for (size_t i = 0; i < s.left.size(); ++i) {
            v[2 * i] = s.left[i];
            v[2 * i + 1] = s.right[i];
        }
        return v;
    }();
    return samples;
}

std::string workFolder() {
    static const std::string path = [] {
        std::string pattern = "/tmp/korvane-bench-XXXXXX";
        // mkdtemp creates the folder and replaces the X's in place, so pattern then holds the real
        // path.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    return path;
}

// Written on the first call only. endToEnd asks for it ahead of its timing loop, which keeps the
// writing out of the figures.
const std::string& inputFile() {
    static const std::string path = [] {
        const std::string p = workFolder() + "/ten-minutes.wav";
        SoundFormat f;
        f.sampleRate = static_cast<int>(kSampleRate);
        f.channels = 2;
        f.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        std::string error;
        AtomicOutput out;
        SoundWriter w;
        const std::vector<float>& s = tenMinutes();
        // The chain stops at the first failure, and its order matters: the writer is closed before
        // the commit. The writer counts frames, hence half the number of samples.
        if (!out.begin(p, error) || !w.open(out.fd(), p, f, error) ||
            !w.write(s.data(), static_cast<int64_t>(s.size() / 2), error) || !w.close(error) || !out.commit(error))
            std::abort();
        return p;
    }();
    return path;
}

// kIsRate divides the total by the elapsed time: 3 iterations in 6 seconds give 600 * 3 / 6 = 300
// times real time.
void reportRealTime(benchmark::State& state) {
    state.counters["realtime_x"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

int runRender(const std::vector<std::string>& args) {
    // posix_spawn wants an argv of non-const pointers but does not change the strings. They are
    // borrowed from args, and a null pointer ends the list.
    std::vector<char*> argv = {const_cast<char*>(KORVANE_RENDER_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;  // the tool's summary line would break the table
    posix_spawn_file_actions_init(&quiet);
    // Only standard output is redirected, so messages on standard error still reach the terminal.
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int started = posix_spawn(&pid, KORVANE_RENDER_EXE, &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    // pid is not usable after a failed spawn, so waitpid must not be reached. The caller sees -1
    // here and also when a signal ended the tool.
    if (started != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Through the executable: read the file, load the plug-in or set up the
// engine, process, write and rename the output.
void endToEnd(benchmark::State& state, const std::vector<std::string>& engineArgs) {
    const std::string in = inputFile();
    const std::string out = workFolder() + "/out.wav";
    std::vector<std::string> args = engineArgs;
    // The three control values equal those the in-memory benchmarks set, to keep the figures
    // comparable.
    args.insert(args.end(),
                {"--thresh", "0.2", "--attack", "0.3", "--release", "0.5", "--seed", "1", "--quiet", in, out});
    for (auto _ : state) {
        // SkipWithError does not leave the loop by itself, and returning also skips the rate.
        if (runRender(args) != 0) {
            state.SkipWithError("korvane-render failed");
            return;
        }
    }
    reportRealTime(state);
}

void BM_EndToEndMonoEngine(benchmark::State& state) { endToEnd(state, {"--engine", "mono"}); }
// The work happens in a child process, so this process's CPU time would say little; wall time is
// measured.
BENCHMARK(BM_EndToEndMonoEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

// An engine on the ten minutes in a buffer, block by block as the tool runs
// it; setUp makes it (untimed), or gives none and the reason.
template <class Engine, class SetUp>
void inMemory(benchmark::State& state, SetUp setUp) {
    const std::vector<float>& source = tenMinutes();
    std::vector<float> buffer(source.size());
    const int32_t frames = static_cast<int32_t>(source.size() / 2);
    for (auto _ : state) {
        state.PauseTiming();
        buffer = source;
        std::srand(1);
        std::string error;
        const std::unique_ptr<Engine> engine = setUp(error);
        if (!engine) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.ResumeTiming();
        for (int32_t at = 0; at < frames; at += kBlock)
            engine->process(buffer.data() + 2 * static_cast<size_t>(at), std::min(kBlock, frames - at));
        benchmark::DoNotOptimize(buffer.data());
        state.PauseTiming();
        engine->finish();
        state.ResumeTiming();
    }
    reportRealTime(state);
}

const ControlSet kBenchControls = {0.2f, 0.3f, 0.5f, 1.0f};

// The mono engine on the interleaved buffer.
void BM_InMemoryMonoEngine(benchmark::State& state) {
    inMemory<MonoEngine>(state, [](std::string&) {
        auto engine = std::make_unique<MonoEngine>(2, kSampleRate);
        engine->setControls(kBenchControls);
        return engine;
    });
}
BENCHMARK(BM_InMemoryMonoEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KORVANE_PLUGIN
void BM_EndToEndStereoVst(benchmark::State& state) { endToEnd(state, {}); }
BENCHMARK(BM_EndToEndStereoVst)->Unit(benchmark::kMillisecond)->UseRealTime();

// Korvane.so through the host, as the tool drives it, on a buffer in memory.
void BM_InMemoryStereoVst(benchmark::State& state) {
    inMemory<VstEngine>(state, [](std::string& error) {
        auto engine = std::make_unique<VstEngine>();
        if (!engine->start(KORVANE_PLUGIN, static_cast<float>(kSampleRate), kBlock, false, error))
            return decltype(engine){};
        for (int i = 0; i < kNumControls; ++i) engine->host().setParameter(i, controlValue(kBenchControls, i));
        return engine;
    });
}
BENCHMARK(BM_InMemoryStereoVst)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The 10-minute files are large: leave nothing behind.
    const std::string folder = korvane::workFolder();
    // A file is absent when a filter left out the end-to-end benchmarks, and that failure is
    // ignored. rmdir comes last because it needs an empty folder.
    unlink((folder + "/ten-minutes.wav").c_str());
    unlink((folder + "/out.wav").c_str());
    rmdir(folder.c_str());
    return 0;
}
