// What hostile input costs against the same work without it, in one run: a frame of value reads
// with a peer array that claims 2^31 elements, and searches with as many terms as are allowed.
#include "bench/bench_search.h"
#include "bench/bench_summary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr double FRAME = 1.0 / 60.0;

// The world's records, and the same with a peer dataref that claims the largest array there is.
struct Collections {
    twk::RefRecords plain;
    twk::RefRecords with_peer;

    Collections() {
        auto& w = twk_bench::world();
        xphost::Accessors huge;
        huge.read_floats = [](float* out, int, int max) {
            if (out == nullptr)
                return std::numeric_limits<int>::max();
            std::fill(out, out + max, 1.0f);
            return max;
        };
        w.host->datarefs().define_accessor("peer/huge", xplmType_FloatArray, false, huge);
        plain.add(w.names, twk::RefSource::Xplane);
        with_peer.add(w.names, twk::RefSource::Xplane);
        const std::string peer[] = {"peer/huge"};
        with_peer.add(peer, twk::RefSource::UserMessage);
    }
};

Collections& collections() {
    static Collections c;
    return c;
}

void frame(benchmark::State& state, bool peer, float rate) {
    twk::RefRecords& refs = peer ? collections().with_peer : collections().plain;
    refs.set_update_rate(rate);
    double elapsed = 1000.0;
    int frame_number = 0;
    for (auto _ : state) {
        elapsed += FRAME;
        refs.update(twk::Clock::now(), elapsed, ++frame_number);
    }
}
BENCHMARK_CAPTURE(frame, every_frame, false, 0.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, every_frame_with_2e31_peer, true, 0.0f)->Unit(benchmark::kMillisecond);

// Building a search and its result set over every record, for a text of `count` copies of a
// term that every name matches, so that each name is tested against every term.
void search(benchmark::State& state, const std::string& term, std::size_t count, bool regex) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += term + " ";
    auto& w = twk_bench::world();
    for (auto _ : state) {
        twk::SearchParams p;
        p.regex = regex;
        p.set_search_terms(text);
        benchmark::DoNotOptimize(twk::SearchResults::create(p, w.refs.get_sorted_refs())->len());
    }
}
BENCHMARK_CAPTURE(search, literal_one_term, std::string("/"), 1, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, literal_most_terms, std::string("/"), twk::MAX_SEARCH_TERMS, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, regex_one_term, std::string("/."), 1, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, regex_most_terms, std::string("/."), twk::MAX_REGEX_TERMS, true)
    ->Unit(benchmark::kMillisecond);

// The medians of a benchmark and its anchor, and their ratio.
void print_ratio(const twk_bench::SummaryReporter& reporter, const std::string& what,
                 const std::string& anchor) {
    const auto a = reporter.time_ms(what);
    const auto b = reporter.time_ms(anchor);
    if (a && b)
        std::printf("%s: %.3f ms against %s: %.3f ms, ratio %.2f\n", what.c_str(), *a,
                    anchor.c_str(), *b, *a / *b);
}

} // namespace

int main(int argc, char** argv) {
    twk_bench::SummaryReporter reporter;
    reporter.run(argc, argv);
    print_ratio(reporter, "frame/every_frame_with_2e31_peer", "frame/every_frame");
    print_ratio(reporter, "search/literal_most_terms", "search/literal_one_term");
    print_ratio(reporter, "search/regex_most_terms", "search/regex_one_term");
    return 0;
}
