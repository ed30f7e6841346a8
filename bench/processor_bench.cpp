// Nanoseconds per frame of the stereo 32-bit, stereo 64-bit and mono paths
// at block size 512, for every form of the frame loops this build has and
// the processor runs (SSE2, AVX) and for the plain reference form, on two
// workloads:
//   light: noise at about -6 dBFS, Thresh 0.3, Attack and Release at their
//          defaults; wet mode, inverse mode, bypass, and silence (zeros, wet);
//   heavy: white noise uniform in +-0.9, Thresh 0.5, Attack 0.3, Release
//          0.6, Inv/Wet 0.8 (wet) or 0.3 (inverse): heavy compression.
// After the runs it prints, per path and case, ns per frame of each form,
// its ratio to the plain form, and the real-time factor at 48 kHz on one
// core of the form the processors take here (marked *).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "loop_form.h"
#include "mono_processor.h"
#include "reference_processors.h"
#include "stereo_processor.h"

namespace {

using namespace korvane;

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

struct Case {
    const char* workload;
    const char* mode;
    ControlSet controls;
    double amplitude;  // noise in +-amplitude; 0 for silence
};

const Case kCases[] = {
    {"light", "wet", {0.3f, 0.382f, 0.618f, 0.9f}, 0.5}, {"light", "inverse", {0.3f, 0.382f, 0.618f, 0.2f}, 0.5},
    {"light", "bypass", kDefaultControls, 0.5},          {"light", "silence", {0.3f, 0.382f, 0.618f, 0.9f}, 0.0},
    {"heavy", "wet", {0.5f, 0.3f, 0.6f, 0.8f}, 0.9},     {"heavy", "inverse", {0.5f, 0.3f, 0.6f, 0.3f}, 0.9},
};

const char* const kPaths[] = {"stereo32", "stereo64", "mono"};

// A form of the loops, or the plain reference form.
enum class Form { kPlain, kSse2, kAvx };
const char* formName(Form f) { return f == Form::kPlain ? "plain" : f == Form::kSse2 ? "sse2" : "avx"; }
LoopForm loopFormOf(Form f) { return f == Form::kAvx ? LoopForm::kAvx : LoopForm::kSse2; }

template <class Sample>
std::vector<Sample> signal(const Case& c, unsigned seed) {
    std::vector<Sample> v(kBlock);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-c.amplitude, c.amplitude);
    for (Sample& x : v) x = c.amplitude == 0.0 ? Sample(0) : static_cast<Sample>(d(rng));
    return v;
}

template <class Sample>
void stereoBench(benchmark::State& bs, const Case& c, Form form) {
    std::vector<Sample> l = signal<Sample>(c, 1), r = signal<Sample>(c, 2);
    std::vector<Sample> ol(kBlock), orr(kBlock);
    const Sample* in[2] = {l.data(), r.data()};
    Sample* out[2] = {ol.data(), orr.data()};
    StereoState st{{}, 4294934529u, 4294967295u};
    for (auto _ : bs) {
        if (form == Form::kPlain) {
            reference::processStereoBlock(st, kRate, c.controls, in, out, kBlock);
        } else {
            processStereoBlockOn(loopFormOf(form), st, kRate, c.controls, in, out, kBlock);
        }
        benchmark::DoNotOptimize(ol.data());
        benchmark::ClobberMemory();
    }
    bs.SetItemsProcessed(bs.iterations() * kBlock);
}

void monoBench(benchmark::State& bs, const Case& c, Form form) {
    std::vector<float> in = signal<float>(c, 3), out(kBlock);
    MonoState st{{}, 4294934529u};
    for (auto _ : bs) {
        if (form == Form::kPlain) {
            reference::processMonoBlock(st, kRate, c.controls, in.data(), out.data(), kBlock, 1);
        } else {
            processMonoBlockOn(loopFormOf(form), st, kRate, c.controls, in.data(), out.data(), kBlock, 1);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bs.SetItemsProcessed(bs.iterations() * kBlock);
}

std::string benchName(const std::string& path, const Case& c, Form form) {
    return path + "/" + c.workload + "/" + c.mode + "/" + formName(form);
}

std::vector<Form> formsHere() {
    std::vector<Form> forms{Form::kPlain, Form::kSse2};
    if (loopFormRuns(LoopForm::kAvx)) forms.push_back(Form::kAvx);
    return forms;
}

void registerAll() {
    for (const Case& c : kCases) {
        for (Form form : formsHere()) {
            benchmark::RegisterBenchmark(benchName("stereo32", c, form).c_str(),
                                         [&c, form](benchmark::State& bs) { stereoBench<float>(bs, c, form); });
            benchmark::RegisterBenchmark(benchName("stereo64", c, form).c_str(),
                                         [&c, form](benchmark::State& bs) { stereoBench<double>(bs, c, form); });
            benchmark::RegisterBenchmark(benchName("mono", c, form).c_str(),
                                         [&c, form](benchmark::State& bs) { monoBench(bs, c, form); });
        }
    }
}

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
        const Form taken = fastestLoopForm() == LoopForm::kAvx ? Form::kAvx : Form::kSse2;
        std::printf("\nblock %d frames; ns per frame (x: speed-up over the plain form); * the form taken here,\n",
                    kBlock);
        std::printf("with its real-time factor at %.0f Hz on one core\n", kRate);
        std::printf("%-8s %-6s %-8s %9s %17s %17s %10s\n", "path", "load", "mode", "plain", "sse2", "avx", "RT factor");
        for (const char* path : kPaths) {
            for (const Case& c : kCases) {
                const double plain = find(benchName(path, c, Form::kPlain));
                const double takenNs = find(benchName(path, c, taken));
                if (plain < 0.0 && takenNs < 0.0) continue;  // filtered out
                std::printf("%-8s %-6s %-8s", path, c.workload, c.mode);
                if (plain < 0.0) {
                    std::printf(" %9s", "-");
                } else {
                    std::printf(" %9.2f", plain);
                }
                for (Form form : {Form::kSse2, Form::kAvx}) {
                    const double ns = find(benchName(path, c, form));
                    const char mark = form == taken ? '*' : ' ';
                    if (ns < 0.0) {
                        std::printf(" %17s", "-");
                    } else if (plain < 0.0) {
                        std::printf(" %7.2f %7s %c", ns, "", mark);
                    } else {
                        std::printf(" %7.2f %6.2fx %c", ns, plain / ns, mark);
                    }
                }
                if (takenNs < 0.0) {
                    std::printf(" %10s\n", "-");
                } else {
                    std::printf(" %10.0f\n", 1e9 / (takenNs * kRate));
                }
            }
        }
        if (!loopFormRuns(LoopForm::kAvx)) {
            std::printf("avx: %s\n",
                        loopFormBuilt(LoopForm::kAvx) ? "not run, the processor has no AVX" : "not in this build");
        }
    }

private:
    double find(const std::string& name) const {
        const auto it = nsPerFrame_.find(name);
        return it == nsPerFrame_.end() ? -1.0 : it->second;
    }

    std::map<std::string, std::vector<double>> repetitions_;
    std::map<std::string, double> nsPerFrame_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
