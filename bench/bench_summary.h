// Per-benchmark medians over repetitions, for the summary lines printed after a run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace twk_bench {

// Keeps every repetition's own row and ignores the aggregate rows (mean, median, stddev, cv),
// whose counters would otherwise stand in for the measurement.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            auto& rows = rows_[run.run_name.function_name];
            rows.time_ms.push_back(run.GetAdjustedRealTime() /
                                   benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3);
            for (const auto& [name, counter] : run.counters)
                rows.counters[name].push_back(counter.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Runs the benchmarks the command line selects, reporting here.
    void run(int& argc, char** argv) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks(this);
        benchmark::Shutdown();
    }

    // "case <name>: <ms> ms, anchor <ms> ms, ratio <r>", with the difference and a note (the
    // target); nothing when either did not run.
    void print_ratio(const char* name, const std::string& bench, std::optional<double> anchor_ms,
                     const char* note) const {
        const auto t = time_ms(bench);
        if (t && anchor_ms)
            std::printf("case %s: %.3f ms, anchor %.3f ms, ratio %.2f (%+.3f ms; %s)\n", name, *t,
                        *anchor_ms, *t / *anchor_ms, *t - *anchor_ms, note);
    }

    // The median real time of a benchmark, in milliseconds; none when it did not run.
    std::optional<double> time_ms(const std::string& name) const {
        const auto found = rows_.find(name);
        return found == rows_.end() ? std::nullopt : median(found->second.time_ms);
    }
    std::optional<double> counter(const std::string& name, const std::string& counter) const {
        const auto found = rows_.find(name);
        if (found == rows_.end())
            return std::nullopt;
        const auto values = found->second.counters.find(counter);
        return values == found->second.counters.end() ? std::nullopt : median(values->second);
    }

private:
    struct Rows {
        std::vector<double> time_ms;
        std::map<std::string, std::vector<double>> counters;
    };

    static std::optional<double> median(std::vector<double> values) {
        if (values.empty())
            return std::nullopt;
        std::sort(values.begin(), values.end());
        const std::size_t mid = values.size() / 2;
        return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    }

    std::map<std::string, Rows> rows_;
};

} // namespace twk_bench
