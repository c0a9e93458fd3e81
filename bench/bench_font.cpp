// Preparing and measuring row-sized texts with the main font: what a result list pays when
// rows appear or values change.
#include "kolv/src/font.h"
#include "kolv/src/gl.h"
#include "tests/support_gl/recording_gl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const kolv::KOLVFont& font() {
    static const kolv::KOLVFont built = [] {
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
    kolv::gl::load_gl_functions();
    for (auto _ : state) {
        auto f = kolv::KOLVFont::create();
        benchmark::DoNotOptimize(f->build());
        twk_test::clear_recorded_gl_calls();
    }
}
BENCHMARK(build_atlas)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
