// The console report of Google Benchmark, which also keeps the median time
// per iteration of every benchmark run: from its repetitions, or the
// reported median when only the aggregates are reported. The benchmarks'
// summaries read it after the runs (Finalize).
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

}  // namespace korvane::bench
