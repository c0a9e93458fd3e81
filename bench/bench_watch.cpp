// Watching costs over 100,000 records: drawing a minute of samples with the recording GL, a
// snapshot of every record, and the pass that finds what changed since.
#include "bench/bench_names.h"
#include "bench/bench_watch.h"
#include "kolv/src/font.h"
#include "kolv/src/gl.h"
#include "kolv/src/xplane_ui/draw_basic.h"
#include "tests/support_gl/recording_gl.h"
#include "tests/tool_windows/fake_refs.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/ui/history_plot.h"
#include "twkplugin/src/watch/snapshot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Records = std::vector<std::shared_ptr<twk::RefRecord>>;
using Clock = std::chrono::steady_clock;

struct World {
    twk::RefRecords refs;
    std::shared_ptr<twk::SearchResults> everything;

    World() {
        kolv::gl::load_gl_functions();
        if (!kolv::install_main_font().ok()) {
            std::fprintf(stderr, "main font could not be built\n");
            std::exit(1);
        }
        const auto names = twk_bench::real_shaped_names(twk_bench::RECORD_COUNT);
        for (std::size_t i = 0; i < names.size(); ++i)
            fake_refs::define_float(names[i], static_cast<float>(i));
        refs.add(names, twk::RefSource::Xplane);
        everything = twk::SearchResults::create(twk::SearchParams{}, refs.get_sorted_refs());
    }
};

World& world() {
    static World w;
    return w;
}

// One frame of a plot of 3,600 samples (a minute at 60 frames a second), 300 boxels wide.
void plot_draw_3600(benchmark::State& state) {
    constexpr kolv::Rect bounds{0, 220, 300, 100};
    auto history = std::make_shared<twk::History>();
    for (int i = 0; i < 3600; ++i)
        history->add(i / 60.0, std::sin(i / 60.0));
    twk::HistoryPlot plot(history);
    plot.set_bounds(bounds);
    world();
    Clock::duration spent{};
    for (auto _ : state) {
        twk_test::clear_recorded_gl_calls();
        const auto start = Clock::now();
        plot.draw(bounds);
        spent += Clock::now() - start;
    }
    // Anchor: one strip of a point a pixel column, the least a plot of that width draws.
    std::vector<kolv::PointF> points;
    for (int x = 0; x < 300; ++x)
        points.push_back({static_cast<float>(x), static_cast<float>(100 + x % 100)});
    twk_bench::set_anchor_ratio(state, spent, [&] {
        twk_test::clear_recorded_gl_calls();
        kolv::draw_polyline(points, {1, 1, 1});
    });
}
BENCHMARK(plot_draw_3600)->Unit(benchmark::kMicrosecond);

// A snapshot of 100,000 records, and the memory it holds.
void snapshot_100k(benchmark::State& state) {
    const Records& records = world().everything->get_refs();
    Clock::duration spent{};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto snapshot = twk::Snapshot::take(records);
        spent += Clock::now() - start;
        bytes = snapshot.memory_bytes();
        benchmark::DoNotOptimize(snapshot);
    }
    // Anchor: one copy of the result set's record handles.
    twk_bench::set_anchor_ratio(state, spent, [&] {
        Records copy(records);
        benchmark::DoNotOptimize(copy.data());
    });
    state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(snapshot_100k)->Unit(benchmark::kMillisecond);

// The changed-since pass over 100,000 records, 50 of which changed.
void changed_pass_100k(benchmark::State& state) {
    const Records& records = world().everything->get_refs();
    const auto snapshot = twk::Snapshot::take(records);
    // A new value at every run: the benchmark runs this function more than once.
    static float changed_to = -1.0f;
    changed_to -= 1.0f;
    for (std::size_t i = 0; i < records.size(); i += records.size() / 50)
        records[i]->take_value(twk::Clock::now(), changed_to);
    Records changed;
    Clock::duration spent{};
    for (auto _ : state) {
        changed.clear();
        const auto start = Clock::now();
        snapshot.changed(changed);
        spent += Clock::now() - start;
    }
    state.counters["changed"] = static_cast<double>(changed.size());
    // Anchor: visiting every record's value once, the least any comparison does.
    twk_bench::set_anchor_ratio(state, spent, [&] {
        float sum = 0;
        for (const auto& record : records)
            if (const auto* dataref = record->get_value().as_dataref())
                if (const auto* v = std::get_if<float>(&dataref->value.v))
                    sum += *v;
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(changed_pass_100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
