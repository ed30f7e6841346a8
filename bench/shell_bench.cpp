// Whole host calls through each shell's real entry, at 32 and 512 frames,
// beside the core calls the shell makes for them, so that the shell's own
// cost per call shows:
//   vst2  processReplacing of the built VST 2.4 library (loaded as a host
//         does, driven through its AEffect record);
//   vst3  IAudioProcessor::process of the built VST3 library;
//   lv2   run of the built LV2 library's stereo plug-in;
//   clap  process of the built Korvane.clap's stereo plug-in ("Korvane"),
//         loaded through clap_entry, with an empty event list;
//   au    the Audio Unit's render over the framework stand-ins, two
//         channels, its input pulled from host memory by a render callback;
//   core  processStereoBlock (what vst2, vst3, lv2 and clap call), and
//         processMonoBlock once per channel (what the Audio Unit's kernels
//         call).
// Every call is stereo 32-bit at 48 kHz on the heavy workload of the
// processor benchmark (noise in +-0.9; Thresh 0.5, Attack 0.3, Release 0.6,
// Inv/Wet 0.8), the controls set once before the calls. After the runs it
// prints, per shell and block size, ns per call of the shell and of its
// core calls and the difference: the shell's own cost per call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "au_host.h"
#include "clap_test_host.h"
#include "controls.h"
#include "mono_processor.h"
#include "plugin_description.h"
#include "plugin_library.h"
#include "run_medians.h"
#include "stereo_processor.h"
#include "vst3_test_host.h"
#include "vst_test_host.h"

namespace {

using namespace korvane;

constexpr int kBlocks[] = {32, 512};
constexpr int kLongestBlock = 512;
constexpr double kRate = 48000.0;
constexpr ControlSet kHeavy = {0.5f, 0.3f, 0.6f, 0.8f};

// The same noise at the start of every call, one channel per seed.
struct StereoBuffers {
    StereoBuffers() {
        for (unsigned c = 0; c < 2; ++c) {
            std::mt19937 rng(c + 1);
            std::uniform_real_distribution<float> d(-0.9f, 0.9f);
            in[c].resize(kLongestBlock);
            for (float& x : in[c]) x = d(rng);
            out[c].assign(kLongestBlock, 0.0f);
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
    }
    std::vector<float> in[2], out[2];
    float* inputs[2];
    float* outputs[2];
};

template <class Call>
void timeCalls(benchmark::State& bs, StereoBuffers& buffers, Call&& call) {
    for (auto _ : bs) {
        call();
        benchmark::DoNotOptimize(buffers.out[0].data());
        benchmark::ClobberMemory();
    }
}

void coreStereo(benchmark::State& bs, int frames) {
    StereoBuffers b;
    StereoState st{{}, 4294934529u, 4294967295u};
    timeCalls(bs, b, [&] { processStereoBlock(st, kRate, kHeavy, b.inputs, b.outputs, frames); });
}

void coreMonoPair(benchmark::State& bs, int frames) {
    StereoBuffers b;
    MonoState channels[2] = {{{}, 4294934529u}, {{}, 4294967295u}};
    const auto n = static_cast<uint32_t>(frames);
    timeCalls(bs, b, [&] {
        for (int c = 0; c < 2; ++c) processMonoBlock(channels[c], kRate, kHeavy, b.inputs[c], b.outputs[c], n, 1);
    });
}

void vst2(benchmark::State& bs, int frames) {
    StereoBuffers b;
    const auto plugin = vsthost::Plugin::open();
    if (!plugin) return bs.SkipWithError("the VST 2.4 library gave no instance");
    for (int i = 0; i < kNumControls; ++i) plugin->setParameter(i, controlValue(kHeavy, i));
    plugin->dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    plugin->dispatch(effSetBlockSize, 0, frames);
    plugin->dispatch(effMainsChanged, 0, 1);
    timeCalls(bs, b, [&] { plugin->process(b.inputs, b.outputs, frames); });
}

void vst3(benchmark::State& bs, int frames) {
    StereoBuffers b;
    const auto instance = vst3host::Instance::create();
    if (!instance) return bs.SkipWithError("the VST3 library gave no instance");
    instance->start(vst3::kSample32, kRate, frames);
    // The controls arrive once, with a first call, as a host sends a change.
    vst3host::ParameterChanges changes;
    for (int i = 0; i < kNumControls; ++i)
        changes.add(static_cast<vst3::ParamID>(i), 0, static_cast<double>(controlValue(kHeavy, i)));
    instance->process(b.inputs, b.outputs, frames, &changes);
    timeCalls(bs, b, [&] { instance->process(b.inputs, b.outputs, frames); });
}

void lv2(benchmark::State& bs, int frames) {
    StereoBuffers b;
    korvane::testing::PluginInstance plugin(korvane::testing::findDescriptor(lv2::kStereoPlugin.uri), kRate);
    if (!plugin) return bs.SkipWithError("the LV2 library gave no instance");
    float controls[kNumControls];
    for (int i = 0; i < kNumControls; ++i) {
        controls[i] = controlValue(kHeavy, i);
        plugin.connect(static_cast<uint32_t>(i), &controls[i]);
    }
    for (uint32_t c = 0; c < 2; ++c) {
        plugin.connect(lv2::kFirstAudioPort + c, b.inputs[c]);
        plugin.connect(lv2::kFirstAudioPort + 2 + c, b.outputs[c]);
    }
    plugin.activate();
    timeCalls(bs, b, [&] { plugin.run(static_cast<uint32_t>(frames)); });
}

void clap(benchmark::State& bs, int frames) {
    StereoBuffers b;
    const auto instance = claphost::Instance::create(claphost::kStereoId);
    if (!instance || !instance->activate(kRate, static_cast<uint32_t>(frames)))
        return bs.SkipWithError("Korvane.clap gave no active instance");
    // The controls arrive once, with a first call, as a host sends a change.
    claphost::EventList changes;
    for (int i = 0; i < kNumControls; ++i)
        changes.value(0, static_cast<clap_id>(i), static_cast<double>(controlValue(kHeavy, i)));
    const auto n = static_cast<uint32_t>(frames);
    instance->process(b.inputs, b.outputs, 2, n, &changes);
    timeCalls(bs, b, [&] { instance->process(b.inputs, b.outputs, 2, n); });
}

// The Audio Unit's input: the host's buffers, handed over without a copy.
OSStatus supplyInput(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                     AudioBufferList* data) {
    StereoBuffers& b = *static_cast<StereoBuffers*>(refCon);
    for (UInt32 c = 0; c < 2 && c < data->mNumberBuffers; ++c) {
        data->mBuffers[c].mData = b.inputs[c];
        data->mBuffers[c].mDataByteSize = frames * sizeof(float);
    }
    return noErr;
}

void au(benchmark::State& bs, int frames) {
    StereoBuffers b;
    au_test::Host host(au_test::WayIn::kFactory);
    const auto n = static_cast<UInt32>(frames);
    bool ready = host.open() == noErr;
    for (AudioUnitParameterID id = 0; ready && id < kNumControls; ++id)
        ready = host.setParameter(id, controlValue(kHeavy, static_cast<int>(id))) == noErr;
    ready = ready && host.setFormats(2, 2, false, kRate) == noErr;
    const AURenderCallbackStruct callback{&supplyInput, &b};
    ready =
        ready && host.setProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback) == noErr;
    ready = ready && host.setProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, n) == noErr;
    ready = ready && host.initialize() == noErr;
    if (!ready) return bs.SkipWithError("the Audio Unit did not open and initialise");
    au_test::BufferListStorage storage(2);
    AudioBufferList* list = storage.list();
    timeCalls(bs, b, [&] {
        for (UInt32 c = 0; c < 2; ++c) list->mBuffers[c] = {1, n * UInt32{sizeof(float)}, b.outputs[c]};
        host.renderCall(n, list);
    });
}

struct Shell {
    const char* name;
    void (*run)(benchmark::State&, int);
    const char* core;  // the core calls it makes
};
const Shell kShells[] = {
    {"vst2", vst2, "stereo"}, {"vst3", vst3, "stereo"}, {"lv2", lv2, "stereo"},
    {"clap", clap, "stereo"}, {"au", au, "mono-pair"},
};

std::string benchName(const std::string& what, int block) { return what + "/" + std::to_string(block); }

void registerAll() {
    for (int block : kBlocks) {
        benchmark::RegisterBenchmark(benchName("core/stereo", block).c_str(),
                                     [block](benchmark::State& bs) { coreStereo(bs, block); });
        benchmark::RegisterBenchmark(benchName("core/mono-pair", block).c_str(),
                                     [block](benchmark::State& bs) { coreMonoPair(bs, block); });
        for (const Shell& shell : kShells) {
            benchmark::RegisterBenchmark(benchName(std::string("shell/") + shell.name, block).c_str(),
                                         [&shell, block](benchmark::State& bs) { shell.run(bs, block); });
        }
    }
}

class SummaryReporter : public korvane::bench::MedianReporter {
public:
    void Finalize() override {
        MedianReporter::Finalize();
        std::printf("\nns per host call (stereo, 32-bit, 48 kHz); core: the core calls the shell makes for it;\n");
        std::printf("own: the shell's own cost per call\n");
        std::printf("%-6s %6s %10s %10s %8s %10s\n", "shell", "block", "shell", "core", "own", "own/frame");
        for (const Shell& shell : kShells) {
            for (int block : kBlocks) {
                const double whole = nsPerIteration(benchName(std::string("shell/") + shell.name, block));
                const double core = nsPerIteration(benchName(std::string("core/") + shell.core, block));
                if (whole < 0.0 || core < 0.0) continue;  // filtered out
                std::printf("%-6s %6d %10.1f %10.1f %8.1f %10.3f\n", shell.name, block, whole, core, whole - core,
                            (whole - core) / block);
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) { return korvane::bench::runWithReport<SummaryReporter>(argc, argv, registerAll); }
