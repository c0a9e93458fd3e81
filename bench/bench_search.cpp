// SearchResults over 100,000 records next to bare memmem and JIT loops over the same names.
#include "bench/bench_search.h"
#include "bench/bench_summary.h"

#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string_view>
#include <unordered_set>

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
BENCHMARK_CAPTURE(new_results, literal_rare_first_byte, std::string("quat"), false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, two_terms_one_exclude, std::string("flightmodel engn -thro"), false,
                  true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, regex, std::string("engn_[a-z]+_[0-9]"), true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, regex_no_literal, std::string("[0-9][a-z]{3}"), true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, regex_anchored, std::string("^sim/.*gear"), true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, regex_caseless_non_ascii,
                  std::string("Engn_[a-z\xC3\xA4\xC3\xB6\xC3\xBC]+_[0-9]"), true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, regex_plain_text, std::string("autopilot"), true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(new_results, regex_exploding, std::string("(.*.*)*="), true, true)
    ->Unit(benchmark::kMillisecond);

// The lower-case names of the collection in result order, each followed by a NUL.
const std::string& lower_names_buffer() {
    static const std::string buffer = [] {
        std::string out;
        for (const auto& record : twk_bench::world().refs.get_sorted_refs().records())
            out.append(record->get_name_lowercase()).push_back('\0');
        return out;
    }();
    return buffer;
}

// Anchor for a literal term: memmem over one buffer of the lower-case names, counting the names
// it occurs in.
void anchor_memmem(benchmark::State& state, const std::string& needle) {
    const std::string& buffer = lower_names_buffer();
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        const char* at = buffer.data();
        const char* const end = buffer.data() + buffer.size();
        while (const void* hit =
                   memmem(at, static_cast<std::size_t>(end - at), needle.data(), needle.size())) {
            ++hits;
            at = static_cast<const char*>(std::memchr(
                     hit, '\0', static_cast<std::size_t>(end - static_cast<const char*>(hit)))) +
                 1;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["matches"] = static_cast<double>(hits);
}
BENCHMARK_CAPTURE(anchor_memmem, literal, std::string("engn"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(anchor_memmem, literal_long, std::string("sim/cockpit2/"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(anchor_memmem, literal_rare_first_byte, std::string("quat"))
    ->Unit(benchmark::kMillisecond);

// Anchor for a regex term: a bare pcre2_jit_match loop over the exact names, compiled as the
// search compiles a caseless term. The names lie one after another in result order, as the
// search reads them: read from the records instead, the loop would pay for where the heap put
// them.
void anchor_jit(benchmark::State& state, const std::string& pattern) {
    static const std::string buffer = [] {
        std::string out;
        for (const auto& record : twk_bench::world().refs.get_sorted_refs().records())
            out.append(record->get_name()).push_back('\0');
        return out;
    }();
    std::vector<std::string_view> names;
    for (std::size_t at = 0; at < buffer.size();) {
        const std::size_t end = buffer.find('\0', at);
        names.push_back(std::string_view(buffer).substr(at, end - at));
        at = end + 1;
    }
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS, &error, &offset, nullptr);
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (std::string_view name : names)
            hits += pcre2_jit_match(code, reinterpret_cast<PCRE2_SPTR>(name.data()), name.size(), 0,
                                    0, data, nullptr) >= 0;
        benchmark::DoNotOptimize(hits);
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    state.counters["matches"] = static_cast<double>(hits);
}
BENCHMARK_CAPTURE(anchor_jit, regex, std::string("engn_[a-z]+_[0-9]"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(anchor_jit, regex_no_literal, std::string("[0-9][a-z]{3}"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(anchor_jit, regex_anchored, std::string("^sim/.*gear"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(anchor_jit, regex_caseless_non_ascii,
                  std::string("Engn_[a-z\xC3\xA4\xC3\xB6\xC3\xBC]+_[0-9]"))
    ->Unit(benchmark::kMillisecond);

// Anchor for a set of every record made from records in creation order: one copy of the
// collection's record handles in result order, made and released, which a set holding its own
// list costs at the least. A set over the sorted collection shares its list instead, so it has
// no work to compare with and only a bound.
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
    std::size_t set_size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Made as the plug-in makes its sets, so that the lists have the room they would have.
        auto results = SearchResults::create(p, w.refs.get_sorted_refs());
        results->remove(held_back);
        set_size = results->len();
        state.ResumeTiming();
        results->update(frame);
        benchmark::DoNotOptimize(results->len());
        state.PauseTiming();
        results.reset();
        state.ResumeTiming();
    }
    state.counters["set_size"] = static_cast<double>(set_size);
    state.counters["fed"] = static_cast<double>(frame.size());
}

BENCHMARK_CAPTURE(frame_update, everything, std::string())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame_update, literal, std::string("engn"))->Unit(benchmark::kMicrosecond);

double heap_in_use() {
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Heap bytes of a second collection over the same names, built while the first stays, and what
// its parts hold: the records' own heap blocks (measured alone, the same records made without a
// collection), the search layout, and the rest (the lists and the read schedule).
void collection_memory(benchmark::State& state) {
    auto& w = twk_bench::world();
    for (auto _ : state) {
        std::vector<std::shared_ptr<twk::RefRecord>> alone;
        alone.reserve(w.names.size());
        const double before_alone = heap_in_use();
        for (const auto& name : w.names)
            alone.push_back(twk::RefRecord::make_dataref(name, twk::RefSource::Xplane));
        const double record_blocks = heap_in_use() - before_alone;
        alone = {};

        const double before = heap_in_use();
        twk::RefRecords refs;
        refs.add(w.names, twk::RefSource::Xplane);
        const double heap = heap_in_use() - before;
        const auto n = static_cast<double>(refs.get_refs().size());
        std::size_t name_bytes = 0;
        for (const auto& record : refs.get_refs())
            name_bytes += record->get_name().size() + 1;
        const auto layout = static_cast<double>(refs.get_sorted_refs().layout_bytes());
        state.counters["bytes_per_record"] = heap / n;
        state.counters["record_block"] = record_blocks / n;
        state.counters["record_object"] = sizeof(twk::RefRecord);
        state.counters["record_name"] = static_cast<double>(name_bytes) / n;
        state.counters["search_layout"] = layout / n;
        state.counters["lists"] = (heap - record_blocks - layout) / n;
        state.counters["records"] = n;
    }
}
BENCHMARK(collection_memory)->Iterations(1)->Unit(benchmark::kMillisecond);

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double seconds_since(twk::TimePoint start) {
    return std::chrono::duration<double>(twk::Clock::now() - start).count();
}

// A batch of names the collection knows already, as every scan after the first offers them:
// each is looked up and skipped. Timed by hand in turn with its anchor, the same names against a
// hash set of views of them, so that both see the same machine.
void add_known_names(benchmark::State& state) {
    auto& w = twk_bench::world();
    const std::unordered_set<std::string_view> known(w.names.begin(), w.names.end());
    double lookups = 0;
    for (auto _ : state) {
        auto start = twk::Clock::now();
        benchmark::DoNotOptimize(w.refs.add(w.names, twk::RefSource::Plugin).size());
        state.SetIterationTime(seconds_since(start));
        start = twk::Clock::now();
        std::size_t found = 0;
        for (const std::string& name : w.names)
            found += known.count(name);
        benchmark::DoNotOptimize(found);
        lookups += seconds_since(start);
    }
    state.counters["names"] = static_cast<double>(w.names.size());
    state.counters["hash_lookup_ms"] = lookups * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(add_known_names)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same batch offered to a collection that read every name from the last run's list, as a
// second run's scans offer them: each found name takes the scan's source. The records are set
// back to the list's source between iterations, untimed.
void add_last_run_names_again(benchmark::State& state) {
    auto& w = twk_bench::world();
    twk::RefRecords refs;
    refs.add(w.names, twk::RefSource::ListFile, "Output/preferences/twk_last_run_datarefs.txt");
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& record : refs.get_refs())
            record->set_source(twk::RefSource::ListFile, nullptr);
        state.ResumeTiming();
        benchmark::DoNotOptimize(refs.add(w.names, twk::RefSource::Plugin, "plugins/a.xpl").size());
    }
}
BENCHMARK(add_last_run_names_again)->Unit(benchmark::kMillisecond);

// The anchor alone, run after run: its set stays in the caches, which the turns above do not
// allow either side.
void anchor_hash_lookup(benchmark::State& state) {
    auto& w = twk_bench::world();
    const std::unordered_set<std::string_view> known(w.names.begin(), w.names.end());
    for (auto _ : state) {
        std::size_t found = 0;
        for (const std::string& name : w.names)
            found += known.count(name);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(anchor_hash_lookup)->Unit(benchmark::kMillisecond);

// The first search after the collection took in a batch of new records (not timed), timed by
// hand next to the same search again right after it, when nothing changed. The batch itself is
// timed apart: what a peer sending names pays per message.
void search_after_change(benchmark::State& state, const std::string& text, int batch_size) {
    auto& w = twk_bench::world();
    const SearchParams p = params(text, false);
    std::size_t batch = 0;
    double unchanged = 0;
    std::vector<double> adds;
    std::vector<double> lookups;
    const auto timed_search = [&] {
        const auto start = twk::Clock::now();
        benchmark::DoNotOptimize(SearchResults::create(p, w.refs.get_sorted_refs())->len());
        return seconds_since(start);
    };
    for (auto _ : state) {
        std::vector<std::string> names;
        for (int i = 0; i < batch_size; ++i) {
            names.push_back("bench/after_change/" + std::to_string(batch_size) + "_" +
                            std::to_string(batch) + "_" + std::to_string(i));
            w.host->datarefs().define(names.back(), xphost::DataType::Float, true);
        }
        ++batch;
        auto start = twk::Clock::now();
        w.refs.add(names, twk::RefSource::Plugin);
        adds.push_back(seconds_since(start));
        state.SetIterationTime(timed_search());
        unchanged += timed_search();
        // What no add can do without: the host's lookups of the names, as a dataref and as a
        // command, with the caches left as cold by the searches as the add found them.
        start = twk::Clock::now();
        for (const std::string& name : names) {
            benchmark::DoNotOptimize(kolv::sim::values().find_dataref(name.c_str()));
            benchmark::DoNotOptimize(kolv::sim::values().find_command(name.c_str()));
        }
        lookups.push_back(seconds_since(start));
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["unchanged_ms"] = benchmark::Counter(unchanged * 1e3 / iterations);
    // The median add, and the longest: now and then an add grows the collection's lists.
    state.counters["add_ms"] = benchmark::Counter(median_of(adds) * 1e3);
    state.counters["add_max_ms"] =
        benchmark::Counter(*std::max_element(adds.begin(), adds.end()) * 1e3);
    state.counters["lookup_ms"] = benchmark::Counter(median_of(lookups) * 1e3);
}
// Last: the collection grows by each round.
BENCHMARK_CAPTURE(search_after_change, literal, std::string("engn"), 20)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search_after_change, one_name, std::string("engn"), 1)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    twk_bench::require_real_lists();
    twk_bench::SummaryReporter reporter;
    reporter.run(argc, argv);
    for (const char* literal : {"literal", "literal_long", "literal_rare_first_byte"})
        reporter.print_ratio(literal, std::string("new_results/") + literal,
                             reporter.time_ms(std::string("anchor_memmem/") + literal),
                             "target <= 1.0");
    // Where the pattern demands text, that text is looked for first; elsewhere the loop runs.
    for (const auto& [regex, target] : {std::pair{"regex", "target <= 0.7"},
                                        {"regex_anchored", "target <= 0.7"},
                                        {"regex_caseless_non_ascii", "target <= 0.7"},
                                        {"regex_no_literal", "target <= 1.05"}})
        reporter.print_ratio(regex, std::string("new_results/") + regex,
                             reporter.time_ms(std::string("anchor_jit/") + regex), target);
    if (const auto t = reporter.time_ms("new_results/empty_text"))
        std::printf("case empty_text: %.3f ms, shares the collection's list (target under 0.01 "
                    "ms)\n",
                    *t);
    reporter.print_ratio("empty_text_creation_order", "new_results/empty_text_creation_order",
                         reporter.time_ms("anchor_copy_handles"), "no target: sorts besides");
    reporter.print_ratio("literal_after_change", "search_after_change/literal",
                         reporter.counter("search_after_change/literal", "unchanged_ms"),
                         "target <= 1.2");
    reporter.print_ratio("literal_after_one_name", "search_after_change/one_name",
                         reporter.counter("search_after_change/one_name", "unchanged_ms"),
                         "target <= 1.2");
    for (const char* batch : {"literal", "one_name"}) {
        const std::string bench = std::string("search_after_change/") + batch;
        const auto ms = reporter.counter(bench, "add_ms");
        const auto longest = reporter.counter(bench, "add_max_ms");
        const auto anchor = reporter.counter(bench, "lookup_ms");
        if (ms && longest && anchor)
            std::printf("case add_%s: %.3f ms, anchor %.3f ms, ratio %.2f (median add of its "
                        "batch to %zu records, longest %.3f ms; the anchor the host's lookups of "
                        "its names; target <= 0.02 ms at 1,000,000)\n",
                        batch, *ms, *anchor, *ms / *anchor,
                        twk_bench::world().refs.get_refs().size(), *longest);
    }
    reporter.print_ratio("add_known_names", "add_known_names",
                         reporter.counter("add_known_names", "hash_lookup_ms"),
                         "timed in turn; target <= 1.3");
    reporter.print_ratio("add_known_names_warm_anchor", "add_known_names",
                         reporter.time_ms("anchor_hash_lookup"),
                         "the anchor run alone with its set in the caches; target <= 1.3");
    reporter.print_ratio("add_last_run_names_again", "add_last_run_names_again",
                         reporter.time_ms("add_known_names"), "lookups and new sources, no target");
    for (const char* set : {"everything", "literal"}) {
        const std::string bench = std::string("frame_update/") + set;
        const auto t = reporter.time_ms(bench);
        const auto fed = reporter.counter(bench, "fed");
        if (t && fed)
            std::printf("case frame_update_%s: %.3f us per fed record (target <= 0.5)\n", set,
                        *t * 1e3 / *fed);
    }
    const auto part = [&](const char* name) {
        return reporter.counter("collection_memory", name).value_or(0);
    };
    if (const auto bytes = reporter.counter("collection_memory", "bytes_per_record"))
        std::printf("case memory: %.0f bytes per record (target <= 300): record block %.0f, search "
                    "layout %.0f, lists %.0f\n",
                    *bytes, part("record_block"), part("search_layout"), part("lists"));
    return 0;
}
