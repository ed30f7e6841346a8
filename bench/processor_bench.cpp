// Nanoseconds per frame of the stereo 32-bit, stereo 64-bit and mono paths
// at block size 512 in wet mode, inverse mode, bypass and on silence, for the
// fast loops (for mono also its SSE2 form alone, mono-sse2) and for the plain
// reference form. After the runs it prints, per path and mode, ns per frame,
// the real-time factor at 48 kHz on one core and the speed-up over the plain
// form.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "mono_processor.h"
#include "reference_processors.h"
#include "stereo_processor.h"

namespace {

using namespace korvane;

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

enum Mode { kWet, kInverse, kBypass, kSilence };
const char* const kModeNames[] = {"wet", "inverse", "bypass", "silence"};

ControlSet controlsFor(Mode m) {
    switch (m) {
        case kWet: return {0.3f, 0.382f, 0.618f, 0.9f};
        case kInverse: return {0.3f, 0.382f, 0.618f, 0.2f};
        case kBypass: return kDefaultControls;
        case kSilence: return {0.3f, 0.382f, 0.618f, 0.9f};  // wet mode on all-zero input
    }
    return kDefaultControls;
}

// Noise at about -6 dBFS, or zeros for the silence case.
template <class Sample>
std::vector<Sample> signal(Mode m, unsigned seed) {
    std::vector<Sample> v(kBlock);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-0.5, 0.5);
    for (Sample& x : v) x = m == kSilence ? Sample(0) : static_cast<Sample>(d(rng));
    return v;
}

template <class Sample, bool kReference>
void stereoBench(benchmark::State& bs) {
    const Mode mode = static_cast<Mode>(bs.range(0));
    const ControlSet controls = controlsFor(mode);
    std::vector<Sample> l = signal<Sample>(mode, 1), r = signal<Sample>(mode, 2);
    std::vector<Sample> ol(kBlock), orr(kBlock);
    const Sample* in[2] = {l.data(), r.data()};
    Sample* out[2] = {ol.data(), orr.data()};
    StereoState st{{}, 4294934529u, 4294967295u};
    for (auto _ : bs) {
        if constexpr (kReference) {
            reference::processStereoBlock(st, kRate, controls, in, out, kBlock);
        } else {
            processStereoBlock(st, kRate, controls, in, out, kBlock);
        }
        benchmark::DoNotOptimize(ol.data());
        benchmark::ClobberMemory();
    }
    bs.SetItemsProcessed(bs.iterations() * kBlock);
    bs.SetLabel(kModeNames[mode]);
}

// kForm: 0 the loop processMonoBlock chooses, 1 its SSE2 form, 2 the plain form.
template <int kForm>
void monoBench(benchmark::State& bs) {
    const Mode mode = static_cast<Mode>(bs.range(0));
    const ControlSet c = controlsFor(mode);
    std::vector<float> in = signal<float>(mode, 3), out(kBlock);
    MonoState st{{}, 4294934529u};
    for (auto _ : bs) {
        if constexpr (kForm == 2) {
            reference::processMonoBlock(st, kRate, c, in.data(), out.data(), kBlock, 1);
        } else if constexpr (kForm == 1) {
            processMonoBlockOn(MonoLoop::kSse2, st, kRate, c, in.data(), out.data(), kBlock, 1);
        } else {
            processMonoBlock(st, kRate, c, in.data(), out.data(), kBlock, 1);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bs.SetItemsProcessed(bs.iterations() * kBlock);
    bs.SetLabel(kModeNames[mode]);
}

void modes(benchmark::internal::Benchmark* b) {
    for (int m = kWet; m <= kSilence; ++m) b->Arg(m);
}

BENCHMARK_TEMPLATE(stereoBench, float, false)->Name("stereo32/fast")->Apply(modes);
BENCHMARK_TEMPLATE(stereoBench, float, true)->Name("stereo32/plain")->Apply(modes);
BENCHMARK_TEMPLATE(stereoBench, double, false)->Name("stereo64/fast")->Apply(modes);
BENCHMARK_TEMPLATE(stereoBench, double, true)->Name("stereo64/plain")->Apply(modes);
BENCHMARK_TEMPLATE(monoBench, 0)->Name("mono/fast")->Apply(modes);
BENCHMARK_TEMPLATE(monoBench, 2)->Name("mono/plain")->Apply(modes);
BENCHMARK_TEMPLATE(monoBench, 1)->Name("mono-sse2/fast")->Apply(modes);

// Collects ns per frame from every run and prints the summary table, with
// the median of the repetitions (or the reported median when only the
// aggregates are reported).
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const double nsPerFrame = run.GetAdjustedRealTime() / kBlock;  // time unit is ns
            if (run.run_type == Run::RT_Iteration) {
                repetitions_[run.run_name.str()].push_back(nsPerFrame);
            } else if (run.aggregate_name == "median") {
                nsPerFrame_[run.run_name.str()] = nsPerFrame;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [name, values] : repetitions_) {
            if (nsPerFrame_.count(name)) continue;
            std::sort(values.begin(), values.end());
            const size_t n = values.size();
            nsPerFrame_[name] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        }
        std::printf("\nblock %d frames, real-time factor at %.0f Hz on one core\n", kBlock, kRate);
        std::printf("%-9s %-8s %10s %10s %12s %9s\n", "path", "mode", "fast ns/f", "plain ns/f", "RT factor",
                    "speed-up");
        for (const char* path : {"stereo32", "stereo64", "mono", "mono-sse2"}) {
            for (int m = kWet; m <= kSilence; ++m) {
                const std::string suffix = "/" + std::to_string(m);
                const auto fast = nsPerFrame_.find(std::string(path) + "/fast" + suffix);
                const auto plain = nsPerFrame_.find(std::string(path) + "/plain" + suffix);
                if (fast == nsPerFrame_.end()) continue;
                const double rt = 1e9 / (fast->second * kRate);
                if (plain == nsPerFrame_.end()) {
                    std::printf("%-9s %-8s %10.2f %10s %12.0f %9s\n", path, kModeNames[m], fast->second, "-", rt, "-");
                } else {
                    std::printf("%-9s %-8s %10.2f %10.2f %12.0f %8.2fx\n", path, kModeNames[m], fast->second,
                                plain->second, rt, plain->second / fast->second);
                }
            }
        }
    }

private:
    std::map<std::string, std::vector<double>> repetitions_;
    std::map<std::string, double> nsPerFrame_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
