// One frame of RefRecords::update over 100,000 datarefs, next to the host reads it makes.
#include "bench/bench_search.h"
#include "bench/bench_summary.h"

#include <benchmark/benchmark.h>

#include <utility>

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr float START_TIME = 1000.0f;

void read_all(benchmark::State& state, const std::vector<XPLMDataRef>& handles) {
    for (auto _ : state) {
        float sum = 0.0f;
        for (XPLMDataRef handle : handles)
            sum += XPLMGetDataf(handle);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["reads"] = static_cast<double>(handles.size());
}

// The host's own cost of a frame at rate 0: one read of every dataref, in the same order.
void host_reads_every_frame(benchmark::State& state) {
    read_all(state, twk_bench::world().handles);
}
BENCHMARK(host_reads_every_frame)->Unit(benchmark::kMillisecond);

// The host's own cost of the 10 Hz frames: each reads the records whose phase falls into its
// sixth of the cycle, so that, as in update, each frame touches other datarefs.
void host_reads_10hz_frames(benchmark::State& state) {
    auto& w = twk_bench::world();
    constexpr int FRAMES_PER_CYCLE = 6;
    std::vector<std::vector<XPLMDataRef>> due(FRAMES_PER_CYCLE);
    for (std::size_t i = 0; i < w.refs.get_refs().size(); ++i) {
        const float f = w.refs.get_refs()[i]->get_update_fraction();
        due[static_cast<std::size_t>(f * FRAMES_PER_CYCLE)].push_back(w.handles[i]);
    }
    std::size_t frame = 0;
    for (auto _ : state) {
        float sum = 0.0f;
        for (XPLMDataRef handle : due[frame++ % FRAMES_PER_CYCLE])
            sum += XPLMGetDataf(handle);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["reads"] = static_cast<double>(due[0].size());
}
BENCHMARK(host_reads_10hz_frames)->Unit(benchmark::kMillisecond);

// changed_per_frame values move before each frame (not timed); with a result set registered,
// the new and changed records are fed to it.
void update_frame(benchmark::State& state, float rate, std::size_t changed_per_frame,
                  bool with_results) {
    auto& w = twk_bench::world();
    w.refs.set_update_rate(rate);
    std::shared_ptr<twk::SearchResults> results;
    if (with_results) {
        results = twk::SearchResults::create(twk::SearchParams{}, w.refs.get_sorted_refs());
        w.refs.add_search_results(results);
    }
    float elapsed = START_TIME;
    float value = 0.5f;
    std::size_t next = 0;
    for (auto _ : state) {
        // The host's values move between frames, outside the plug-in's time.
        if (changed_per_frame != 0) {
            state.PauseTiming();
            for (std::size_t i = 0; i < changed_per_frame; ++i) {
                w.host->datarefs().put_float(w.handles[next], value);
                next = (next + 7919) % w.handles.size();
            }
            state.ResumeTiming();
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

// Every frame at rate 0 and the host's own reads of all datarefs, timed by hand in turn in each
// iteration: on a shared machine both see the same load, which runs apart do not.
void every_frame_paired(benchmark::State& state) {
    auto& w = twk_bench::world();
    w.refs.set_update_rate(0.0f);
    float elapsed = START_TIME;
    double host = 0;
    const auto since = [](twk::TimePoint start) {
        return std::chrono::duration<double>(twk::Clock::now() - start).count();
    };
    for (auto _ : state) {
        elapsed += FRAME;
        auto start = twk::Clock::now();
        w.refs.update(start, elapsed);
        state.SetIterationTime(since(start));
        start = twk::Clock::now();
        float sum = 0.0f;
        for (XPLMDataRef handle : w.handles)
            sum += XPLMGetDataf(handle);
        benchmark::DoNotOptimize(sum);
        host += since(start);
    }
    state.counters["host_ms"] = host * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(every_frame_paired)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    twk_bench::require_real_lists();
    twk_bench::SummaryReporter reporter;
    reporter.run(argc, argv);
    // The plug-in's own share of a frame: its update against the host reads the frame makes.
    const std::pair<const char*, const char*> cases[] = {
        {"every_frame", "host_reads_every_frame"},
        {"every_frame_1pct_changing_fed", "host_reads_every_frame"},
        {"rate_10hz", "host_reads_10hz_frames"},
        {"rate_10hz_1pct_changing_fed", "host_reads_10hz_frames"},
    };
    for (const auto& [update, host] : cases)
        reporter.print_ratio(update, std::string("update_frame/") + update, reporter.time_ms(host),
                             "the plug-in's own cost");
    reporter.print_ratio("every_frame_paired", "every_frame_paired",
                         reporter.counter("every_frame_paired", "host_ms"),
                         "timed in turn; target <= 1.05");
    return 0;
}
