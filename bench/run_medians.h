// The console report of Google Benchmark, which also keeps the median time
// per iteration of every benchmark run: from its repetitions, or the
// reported median when only the aggregates are reported. The benchmarks'
// summaries read it after the runs (Finalize); runWithReport is their main.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace korvane::bench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const double ns = run.GetAdjustedRealTime();  // the time unit is ns
            if (run.run_type == Run::RT_Iteration) {
                repetitions_[run.run_name.str()].push_back(ns);
            } else if (run.aggregate_name == "median") {
                medians_[run.run_name.str()] = ns;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [name, values] : repetitions_) {
            if (medians_.count(name)) continue;
            std::sort(values.begin(), values.end());
            const size_t n = values.size();
            medians_[name] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        }
    }

protected:
    // The median ns per iteration of the named benchmark, or -1 when it did
    // not run (filtered out, or failed).
    double nsPerIteration(const std::string& name) const {
        const auto it = medians_.find(name);
        return it == medians_.end() ? -1.0 : it->second;
    }

private:
    std::map<std::string, std::vector<double>> repetitions_;
    std::map<std::string, double> medians_;
};

// Registers the benchmarks, runs those the command line selects and reports
// them with a Reporter (a MedianReporter); main's exit status.
template <class Reporter>
int runWithReport(int argc, char** argv, void (*registerAll)()) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace korvane::bench
