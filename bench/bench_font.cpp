// Preparing and measuring row-sized texts with the main font: what a result list pays when
// rows appear or values change; and making the atlas, at start and for a new UI scale.
#include "kolv/src/gl.h"
#include "kolv/src/xplane_ui/font.h"
#include "tests/support_gl/memory_screen.h"
#include "tests/support_gl/recording_gl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

const kolv::KOLVFont& font() {
    static const kolv::KOLVFont built = [] {
        memory_screen::install();
        kolv::gl::load_gl_functions();
        auto font = kolv::KOLVFont::create();
        if (!font.ok() || !font->build().ok())
            std::abort();
        return std::move(font).value();
    }();
    return built;
}

const char* const ROW = "sim/flightmodel/position/local_x = -12345.678";

void render_row(benchmark::State& state) {
    const auto& f = font();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.render_string(ROW));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(render_row);

void measure_row(benchmark::State& state) {
    const auto& f = font();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.measure_string(ROW));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(measure_row);

void build_atlas(benchmark::State& state) {
    memory_screen::install();
    kolv::gl::load_gl_functions();
    for (auto _ : state) {
        auto f = kolv::KOLVFont::create();
        benchmark::DoNotOptimize(f->build());
        twk_test::clear_recorded_gl_calls();
    }
}
BENCHMARK(build_atlas)->Unit(benchmark::kMillisecond);

// The atlas made again for a window of another UI scale (argument: pixels per boxel x 100);
// build_atlas, the start-up atlas at 2, is the anchor. Alternating a hair apart forces a new
// atlas every time.
void remake_atlas(benchmark::State& state) {
    memory_screen::install();
    kolv::gl::load_gl_functions();
    auto f = kolv::KOLVFont::create();
    if (!f.ok() || !f->build().ok())
        std::abort();
    // Seconds per new atlas at this scale, alternating a hair apart so each call makes one.
    bool nudge = false;
    auto seconds_per_atlas = [&](float scale, int count) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            nudge = !nudge;
            benchmark::DoNotOptimize(f->set_pixels_per_boxel(nudge ? scale * 1.001f : scale));
            twk_test::clear_recorded_gl_calls();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               count;
    };
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    const double anchor = seconds_per_atlas(2.0f, 50);
    double total = 0.0;
    for (auto _ : state)
        total += seconds_per_atlas(scale, 1);
    state.counters["ratio_to_scale_2"] = total / static_cast<double>(state.iterations()) / anchor;
}
BENCHMARK(remake_atlas)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
