// What the watching benchmarks share: a ratio to an anchor run in the same benchmark, over the
// same data, so that a noisy shared machine still gives figures that compare.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace twk_bench {

// Runs the anchor as often as the benchmark ran and sets the counters "ms" (the benchmark's own
// mean), "anchor_ms" and their ratio. Call after the timing loop, with the time it took.
template <class Anchor>
void set_anchor_ratio(benchmark::State& state, std::chrono::steady_clock::duration measured,
                      Anchor&& anchor) {
    const auto n = static_cast<double>(state.iterations());
    const auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        anchor();
    const double anchor_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        n;
    const double ms = std::chrono::duration<double, std::milli>(measured).count() / n;
    state.counters["ms"] = ms;
    state.counters["anchor_ms"] = anchor_ms;
    state.counters["ratio"] = anchor_ms > 0 ? ms / anchor_ms : 0;
}

} // namespace twk_bench
