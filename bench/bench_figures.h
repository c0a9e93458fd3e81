// Runs the registered benchmarks on the console and keeps each run's counters, for a benchmark's
// closing comparison.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace twk_bench {

class Figures {
public:
    // By benchmark name and counter name; 0 for a figure no run reported.
    double get(const std::string& benchmark, const std::string& counter) const {
        const auto found = values_.find(benchmark + "/" + counter);
        return found == values_.end() ? 0.0 : found->second;
    }
    void set(const std::string& benchmark, const std::string& counter, double value) {
        values_[benchmark + "/" + counter] = value;
    }

private:
    std::map<std::string, double> values_;
};

inline Figures run_benchmarks(int& argc, char** argv) {
    class Reporter : public benchmark::ConsoleReporter {
    public:
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& run : runs)
                for (const auto& [key, counter] : run.counters)
                    figures.set(run.run_name.function_name, key, counter.value);
            ConsoleReporter::ReportRuns(runs);
        }
        Figures figures;
    };
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.figures;
}

} // namespace twk_bench
