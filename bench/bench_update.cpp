// One frame of RefRecords::update over 100,000 datarefs, next to the host reads alone.
#include "bench/bench_search.h"

#include <benchmark/benchmark.h>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// The simulator's own cost: one read of every dataref, nothing else.
void host_reads_only(benchmark::State& state) {
    auto& w = twk_bench::world();
    for (auto _ : state) {
        float sum = 0.0f;
        for (XPLMDataRef handle : w.handles)
            sum += XPLMGetDataf(handle);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["reads"] = static_cast<double>(w.handles.size());
}
BENCHMARK(host_reads_only)->Unit(benchmark::kMillisecond);

// changed_per_frame values move before each frame; with a result set registered, the
// changed records are fed to it.
void update_frame(benchmark::State& state, float rate, std::size_t changed_per_frame,
                  bool with_results) {
    auto& w = twk_bench::world();
    w.refs.set_update_rate(rate);
    std::shared_ptr<twk::SearchResults> results;
    if (with_results) {
        results = twk::SearchResults::create(twk::SearchParams{}, w.refs.get_sorted_refs());
        w.refs.add_search_results(results);
    }
    float elapsed = 1000.0f;
    float value = 0.5f;
    std::size_t next = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < changed_per_frame; ++i) {
            w.host->datarefs().put_float(w.handles[next], value);
            next = (next + 7919) % w.handles.size();
        }
        value += 1.0f;
        elapsed += FRAME;
        w.refs.update(twk::Clock::now(), elapsed);
    }
    state.counters["records"] = static_cast<double>(w.refs.get_refs().size());
}

BENCHMARK_CAPTURE(update_frame, every_frame, 0.0f, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(update_frame, every_frame_1pct_changing_fed, 0.0f, 1000, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(update_frame, rate_10hz, 10.0f, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(update_frame, rate_10hz_1pct_changing_fed, 10.0f, 1000, true)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
