// Nanoseconds per frame of the stereo 32-bit, stereo 64-bit and mono paths
// for every form of the frame loops this build has and the processor runs
// (SSE2, AVX), at the block sizes hosts use (16 to 2048 frames), and for the
// plain reference form at 512, on two workloads:
//   light: noise at about -6 dBFS, Thresh 0.3, Attack and Release at their
//          defaults; wet mode, inverse mode, bypass, and silence (zeros, wet);
//   heavy: white noise uniform in +-0.9, Thresh 0.5, Attack 0.3, Release
//          0.6, Inv/Wet 0.8 (wet) or 0.3 (inverse): heavy compression.
// After the runs it prints, per path and case, ns per frame of each form at
// 512, its ratio to the plain form, and the real-time factor at 48 kHz on
// one core of the form the processors take here (marked *); then, per path,
// case and form, ns per frame at each block size and the fixed cost of a
// call: the intercept of the straight line through the times per call,
// fitted to their relative errors, whose slope is the cost per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "loop_form.h"
#include "mono_processor.h"
#include "reference_processors.h"
#include "run_medians.h"
#include "stereo_processor.h"

namespace {

using namespace korvane;

constexpr int kBlock = 512;  // the block of the comparison with the plain form
constexpr int kBlocks[] = {16, 32, 64, 128, 512, 2048};
constexpr int kLongestBlock = 2048;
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

// The same frames at the start of every call.
template <class Sample>
std::vector<Sample> signal(const Case& c, unsigned seed) {
    std::vector<Sample> v(kLongestBlock);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-c.amplitude, c.amplitude);
    for (Sample& x : v) x = c.amplitude == 0.0 ? Sample(0) : static_cast<Sample>(d(rng));
    return v;
}

template <class Sample>
void stereoBench(benchmark::State& bs, const Case& c, Form form, int block) {
    std::vector<Sample> l = signal<Sample>(c, 1), r = signal<Sample>(c, 2);
    std::vector<Sample> ol(kLongestBlock), orr(kLongestBlock);
    const Sample* in[2] = {l.data(), r.data()};
    Sample* out[2] = {ol.data(), orr.data()};
    StereoState st{{}, 4294934529u, 4294967295u};
    for (auto _ : bs) {
        if (form == Form::kPlain) {
            reference::processStereoBlock(st, kRate, c.controls, in, out, block);
        } else {
            processStereoBlockOn(loopFormOf(form), st, kRate, c.controls, in, out, block);
        }
        benchmark::DoNotOptimize(ol.data());
        benchmark::ClobberMemory();
    }
    bs.SetItemsProcessed(bs.iterations() * block);
}

void monoBench(benchmark::State& bs, const Case& c, Form form, int block) {
    std::vector<float> in = signal<float>(c, 3), out(kLongestBlock);
    MonoState st{{}, 4294934529u};
    for (auto _ : bs) {
        if (form == Form::kPlain) {
            reference::processMonoBlock(st, kRate, c.controls, in.data(), out.data(), block, 1);
        } else {
            processMonoBlockOn(loopFormOf(form), st, kRate, c.controls, in.data(), out.data(), block, 1);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bs.SetItemsProcessed(bs.iterations() * block);
}

std::string benchName(const std::string& path, const Case& c, Form form, int block) {
    return path + "/" + c.workload + "/" + c.mode + "/" + formName(form) + "/" + std::to_string(block);
}

std::vector<Form> formsHere() {
    std::vector<Form> forms{Form::kPlain, Form::kSse2};
    if (loopFormRuns(LoopForm::kAvx)) forms.push_back(Form::kAvx);
    return forms;
}

// The plain form at kBlock only; the loop forms at every block size.
void registerAll() {
    for (const Case& c : kCases) {
        for (Form form : formsHere()) {
            for (int block : kBlocks) {
                if (form == Form::kPlain && block != kBlock) continue;
                benchmark::RegisterBenchmark(
                    benchName("stereo32", c, form, block).c_str(),
                    [&c, form, block](benchmark::State& bs) { stereoBench<float>(bs, c, form, block); });
                benchmark::RegisterBenchmark(
                    benchName("stereo64", c, form, block).c_str(),
                    [&c, form, block](benchmark::State& bs) { stereoBench<double>(bs, c, form, block); });
                benchmark::RegisterBenchmark(
                    benchName("mono", c, form, block).c_str(),
                    [&c, form, block](benchmark::State& bs) { monoBench(bs, c, form, block); });
            }
        }
    }
}

// The block size at the end of a benchmark's name.
int blockOf(const std::string& name) { return std::stoi(name.substr(name.rfind('/') + 1)); }

// The straight line time = fixed + frames * perFrame through the times per
// call, by least squares on the relative errors (each point weighted by
// 1/time^2), so that the short blocks count as much as the long ones.
struct CallCost {
    double fixedNs;
    double perFrameNs;
};
CallCost fitCallCost(const std::vector<std::pair<int, double>>& callNs) {
    double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [frames, ns] : callNs) {
        const double w = 1.0 / (ns * ns);
        sw += w;
        sx += w * frames;
        sy += w * ns;
        sxx += w * frames * frames;
        sxy += w * frames * ns;
    }
    const double slope = (sw * sxy - sx * sy) / (sw * sxx - sx * sx);
    return {(sy - slope * sx) / sw, slope};
}

// Prints the summary tables from the median times.
class SummaryReporter : public korvane::bench::MedianReporter {
public:
    void Finalize() override {
        MedianReporter::Finalize();
        const Form taken = fastestLoopForm() == LoopForm::kAvx ? Form::kAvx : Form::kSse2;
        std::printf("\nblock %d frames; ns per frame (x: speed-up over the plain form); * the form taken here,\n",
                    kBlock);
        std::printf("with its real-time factor at %.0f Hz on one core\n", kRate);
        std::printf("%-8s %-6s %-8s %9s %17s %17s %10s\n", "path", "load", "mode", "plain", "sse2", "avx", "RT factor");
        for (const char* path : kPaths) {
            for (const Case& c : kCases) {
                const double plain = find(benchName(path, c, Form::kPlain, kBlock));
                const double takenNs = find(benchName(path, c, taken, kBlock));
                if (plain < 0.0 && takenNs < 0.0) continue;  // filtered out
                std::printf("%-8s %-6s %-8s", path, c.workload, c.mode);
                if (plain < 0.0) {
                    std::printf(" %9s", "-");
                } else {
                    std::printf(" %9.2f", plain);
                }
                for (Form form : {Form::kSse2, Form::kAvx}) {
                    const double ns = find(benchName(path, c, form, kBlock));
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
        printBlockSizes(taken);
        if (!loopFormRuns(LoopForm::kAvx)) {
            std::printf("avx: %s\n",
                        loopFormBuilt(LoopForm::kAvx) ? "not run, the processor has no AVX" : "not in this build");
        }
    }

private:
    // ns per frame at each block size, the fixed cost of a call and the cost
    // per frame from the fit, and the block-32 cost over the block-512 one.
    void printBlockSizes(Form taken) const {
        std::printf("\nns per frame by block size; fixed ns per call and ns per frame of the fitted line;\n");
        std::printf("x32: ns per frame at block 32 over block 512; * the form taken here\n");
        std::printf("%-8s %-6s %-8s %-5s", "path", "load", "mode", "form");
        for (int block : kBlocks) std::printf(" %7d", block);
        std::printf(" %8s %8s %6s\n", "fixed", "/frame", "x32");
        for (const char* path : kPaths) {
            for (const Case& c : kCases) {
                for (Form form : {Form::kSse2, Form::kAvx}) {
                    std::vector<std::pair<int, double>> callNs;
                    for (int block : kBlocks) {
                        const double ns = find(benchName(path, c, form, block));
                        if (ns >= 0.0) callNs.emplace_back(block, ns * block);
                    }
                    if (callNs.empty()) continue;  // filtered out, or not run here
                    std::printf("%-8s %-6s %-8s %-4s%c", path, c.workload, c.mode, formName(form),
                                form == taken ? '*' : ' ');
                    for (int block : kBlocks) {
                        const double ns = find(benchName(path, c, form, block));
                        if (ns < 0.0) {
                            std::printf(" %7s", "-");
                        } else {
                            std::printf(" %7.2f", ns);
                        }
                    }
                    if (callNs.size() >= 2) {
                        const CallCost cost = fitCallCost(callNs);
                        std::printf(" %8.1f %8.2f", cost.fixedNs, cost.perFrameNs);
                    } else {
                        std::printf(" %8s %8s", "-", "-");
                    }
                    const double at32 = find(benchName(path, c, form, 32)), at512 = find(benchName(path, c, form, 512));
                    if (at32 >= 0.0 && at512 > 0.0) {
                        std::printf(" %6.2f\n", at32 / at512);
                    } else {
                        std::printf(" %6s\n", "-");
                    }
                }
            }
        }
    }

    // ns per frame of the named benchmark, or -1.
    double find(const std::string& name) const {
        const double ns = nsPerIteration(name);
        return ns < 0.0 ? -1.0 : ns / blockOf(name);
    }
};

}  // namespace

int main(int argc, char** argv) { return korvane::bench::runWithReport<SummaryReporter>(argc, argv, registerAll); }
