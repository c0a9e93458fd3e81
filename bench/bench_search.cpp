// SearchResults over 100,000 records: a new set for typical texts, and one frame's update.
#include "bench/bench_search.h"

#include <benchmark/benchmark.h>

namespace {

using twk::SearchParams;
using twk::SearchResults;

SearchParams params(const std::string& text, bool regex) {
    SearchParams p;
    p.regex = regex;
    p.set_search_terms(text);
    return p;
}

// sorted_input: the collection's own sorted view; otherwise its records in creation order.
void new_results(benchmark::State& state, const std::string& text, bool regex, bool sorted_input) {
    auto& w = twk_bench::world();
    const SearchParams p = params(text, regex);
    std::size_t matches = 0;
    for (auto _ : state) {
        const auto results = sorted_input ? SearchResults::create(p, w.refs.get_sorted_refs())
                                          : SearchResults::create(p, w.refs.get_refs());
        matches = results->len();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["records"] = static_cast<double>(w.refs.get_refs().size());
    state.counters["matches"] = static_cast<double>(matches);
}

BENCHMARK_CAPTURE(new_results, empty_text, std::string(), false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, empty_text_creation_order, std::string(), false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, literal, std::string("engn"), false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, literal_creation_order, std::string("engn"), false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, literal_long, std::string("sim/cockpit2/"), false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, two_terms_one_exclude, std::string("flightmodel engn -thro"), false,
                  true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, regex, std::string("engn_[a-z]+_[0-9]"), true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, regex_plain_text, std::string("autopilot"), true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, regex_exploding, std::string("(.*.*)*="), true, true)
    ->Unit(benchmark::kMillisecond);

// Anchor for a set of every record: one copy of the collection's record handles in result order,
// made and released, which any such set costs at the least.
void anchor_copy_handles(benchmark::State& state) {
    const auto& sorted = twk_bench::world().refs.get_sorted_refs().records();
    for (auto _ : state) {
        std::vector<std::shared_ptr<twk::RefRecord>> copy(sorted);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(anchor_copy_handles)->Unit(benchmark::kMillisecond);

// One frame: a few new records and a few hundred changed ones, fed to a set over everything
// and to a set for a literal term.
void frame_update(benchmark::State& state, const std::string& text) {
    auto& w = twk_bench::world();
    const auto& all = w.refs.get_refs();
    const std::size_t fresh = 20;
    const std::size_t changed = 500;
    // The set starts without the fresh records; each round puts it back as it was.
    const std::vector held_back(all.end() - static_cast<std::ptrdiff_t>(fresh), all.end());
    std::vector<std::shared_ptr<twk::RefRecord>> frame(held_back);
    for (std::size_t i = 0; i < changed; ++i)
        frame.push_back(all[(i * 7919) % (all.size() - fresh)]);
    const SearchParams p = params(text, false);
    const auto base = SearchResults::create(p, std::span(all.data(), all.size() - fresh));
    for (auto _ : state) {
        state.PauseTiming();
        auto results = std::make_shared<SearchResults>(*base);
        state.ResumeTiming();
        results->update(frame);
        benchmark::DoNotOptimize(results->len());
        state.PauseTiming();
        results.reset();
        state.ResumeTiming();
    }
    state.counters["set_size"] = static_cast<double>(base->len());
    state.counters["fed"] = static_cast<double>(frame.size());
}

BENCHMARK_CAPTURE(frame_update, everything, std::string())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame_update, literal, std::string("engn"))->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
