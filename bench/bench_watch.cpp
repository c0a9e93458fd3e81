// Drawing a minute of samples of a history plot with the recording GL.
#include "bench/bench_watch.h"
#include "kolv/src/gl.h"
#include "kolv/src/xplane_ui/draw_basic.h"
#include "kolv/src/xplane_ui/font.h"
#include "tests/support_gl/memory_screen.h"
#include "tests/support_gl/recording_gl.h"
#include "twkplugin/src/ui/history_plot.h"

#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

// One frame of a plot of 3,600 samples (a minute at 60 frames a second), 300 boxels wide.
void plot_draw_3600(benchmark::State& state) {
    constexpr kolv::Rect bounds{0, 220, 300, 100};
    auto history = std::make_shared<twk::History>();
    for (int i = 0; i < 3600; ++i)
        history->add(i / 60.0, std::sin(i / 60.0));
    twk::HistoryPlot plot(history);
    plot.set_bounds(bounds);
    memory_screen::install();
    kolv::gl::load_gl_functions();
    if (!kolv::install_main_font().ok()) {
        state.SkipWithError("main font could not be built");
        return;
    }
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

} // namespace

BENCHMARK_MAIN();
