// The result list over 100,000 records, drawn with the recording GL: a rebuild after the result
// set grew, and one frame of the list in a window (value refresh and drawing of the rows in view).
#include "bench/bench_names.h"
#include "bench/bench_summary.h"
#include "kolv/src/gl.h"
#include "kolv/src/xplane_ui/font.h"
#include "tests/support/memory_values.h"
#include "tests/support_gl/memory_screen.h"
#include "tests/support_gl/recording_gl.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkcommon/src/search/searcher.h"
#include "twkplugin/src/ui/result_line.h"
#include "twkplugin/src/ui/selectable_list.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using List = twk::SelectableList<twk::ResultLine>;
using Records = std::vector<std::shared_ptr<twk::RefRecord>>;

// A list window's worth of rows: 400 x 300 boxels.
constexpr kolv::Rect VIEW{0, 100'000, 400, 100'000 - 300};

struct World {
    twk_test::MemoryValues sim;
    kolv::sim::ValuesScope installed{sim};
    twk::RefRecords refs;
    std::shared_ptr<twk::SearchResults> everything;
    std::shared_ptr<twk::ResultLineContext> context = std::make_shared<twk::ResultLineContext>();

    World() {
        memory_screen::install();
        kolv::gl::load_gl_functions();
        if (!kolv::install_main_font().ok()) {
            std::fprintf(stderr, "main font could not be built\n");
            std::exit(1);
        }
        const auto names = twk_bench::real_shaped_names(twk_bench::RECORD_COUNT);
        for (std::size_t i = 0; i < names.size(); ++i)
            sim.define_dataref(names[i], kolv::sim::TYPE_FLOAT).float_value = static_cast<float>(i);
        refs.add(names, twk::RefSource::Xplane);
        everything = twk::SearchResults::create(twk::SearchParams{}, refs.get_sorted_refs());
    }

    std::shared_ptr<List> list() const {
        auto l = std::make_shared<List>(context);
        l->set_items(everything->get_refs());
        l->set_bounds({VIEW.left, VIEW.top, VIEW.right, 0});
        l->recompute_layout();
        return l;
    }
};

World& world() {
    static World w;
    return w;
}

// The set before the last 20 records of a scan batch arrived, and after.
struct Growth {
    Records before;
    const Records& after;
};

Growth growth() {
    const Records& after = world().everything->get_refs();
    Records before;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i % 5000 != 17)
            before.push_back(after[i]);
    return {std::move(before), after};
}

// A rebuild: every row replaced, the selection found again, the rows in view refreshed.
void rebuild_after_growth(benchmark::State& state) {
    auto l = world().list();
    const Growth g = growth();
    std::move(l->left_click(10, VIEW.top - 30, kolv::MouseStatus::Down)).evaluate();
    for (auto _ : state) {
        state.PauseTiming();
        l->set_items(g.before);
        l->recompute_layout();
        twk_test::clear_recorded_gl_calls();
        state.ResumeTiming();
        l->set_items(g.after);
        l->recompute_layout();
        l->update(VIEW);
    }
    state.counters["rows"] = static_cast<double>(l->size());
}
BENCHMARK(rebuild_after_growth)->Unit(benchmark::kMillisecond);

// Anchor: the least a rebuild can do, one copy of the result set's record handles.
void anchor_copy_handles(benchmark::State& state) {
    const Growth g = growth();
    for (auto _ : state) {
        Records copy(g.after);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(anchor_copy_handles)->Unit(benchmark::kMillisecond);

// One frame with every row in view changed: values re-rendered, background, selection and rows
// drawn.
void frame(benchmark::State& state) {
    auto l = world().list();
    std::move(l->left_click(10, VIEW.top - 30, kolv::MouseStatus::Down)).evaluate();
    const auto& refs = world().everything->get_refs();
    float value = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        twk_test::clear_recorded_gl_calls();
        value += 1.0f;
        for (std::size_t i = 0; i < 40; ++i)
            refs[i]->take_value(twk::Clock::now(), value);
        state.ResumeTiming();
        l->update(VIEW);
        l->draw(VIEW);
    }
}
BENCHMARK(frame)->Unit(benchmark::kMicrosecond);

// Anchor: drawing the same rows' prepared names and values alone with the recording GL.
void anchor_draw_texts(benchmark::State& state) {
    auto l = world().list();
    l->update(VIEW);
    std::vector<const kolv::KOLVFontString*> texts;
    for (std::size_t i = 0; i < l->size() && l->row_made(i); ++i) {
        texts.push_back(&l->row(i)->name());
        texts.push_back(&*l->row(i)->value());
    }
    for (auto _ : state) {
        state.PauseTiming();
        twk_test::clear_recorded_gl_calls();
        state.ResumeTiming();
        for (const auto* text : texts)
            text->render({1, 1, 1}, 10, 10);
    }
    state.counters["texts"] = static_cast<double>(texts.size());
}
BENCHMARK(anchor_draw_texts)->Unit(benchmark::kMicrosecond);

void print_ratio(const twk_bench::SummaryReporter& reporter, const char* measured,
                 const char* anchor, double target_ms) {
    const auto m = reporter.time_ms(measured);
    const auto a = reporter.time_ms(anchor);
    if (!m || !a)
        return;
    std::printf("%s %.3f ms (target under %.1f ms), %s %.3f ms, ratio %.2f\n", measured, *m,
                target_ms, anchor, *a, *m / *a);
}

} // namespace

int main(int argc, char** argv) {
    twk_bench::SummaryReporter reporter;
    reporter.run(argc, argv);
    print_ratio(reporter, "rebuild_after_growth", "anchor_copy_handles", 5.0);
    print_ratio(reporter, "frame", "anchor_draw_texts", 1.0);
    return 0;
}
