// What a text field pays for hostile and large input: a 10 MB paste (text, or nothing but NUL
// bytes, which must all be read and dropped) and a keystroke in a field holding as much as one
// paste keeps, each with its anchor: a memchr pass over the same clipboard bytes, and the font
// preparing the same text on its own.
#include "bench/bench_summary.h"
#include "kolv/src/gl.h"
#include "kolv/src/os/clipboard.h"
#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/widgets/text_field.h"
#include "tests/support_gl/memory_screen.h"
#include "xplm/xplm.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The host calls the field makes besides drawing (which this benchmark never does).
XPLM_API float XPLMGetElapsedTime(void) {
    return 0.0f;
}
XPLM_API XPLMDataRef XPLMFindDataRef(const char*) {
    return nullptr;
}
XPLM_API XPLMDataTypeID XPLMGetDataRefTypes(XPLMDataRef) {
    return 0;
}
XPLM_API int XPLMGetDatavf(XPLMDataRef, float*, int, int) {
    return 0;
}
XPLM_API int XPLMGetDatavi(XPLMDataRef, int*, int, int) {
    return 0;
}

namespace {

constexpr std::size_t PASTE_SIZE = 10u << 20;

void install_font() {
    static const bool ready = [] {
        memory_screen::install();
        kolv::gl::load_gl_functions();
        return kolv::install_main_font().ok();
    }();
    if (!ready)
        std::abort();
}

std::string pasted_text() {
    std::string text;
    text.reserve(PASTE_SIZE);
    while (text.size() < PASTE_SIZE)
        text.append("sim/flightmodel/position/local_x\n");
    text.resize(PASTE_SIZE);
    return text;
}

void paste(benchmark::State& state, std::string bytes) {
    const std::size_t size = bytes.size();
    install_font();
    auto clipboard = std::make_shared<kolv::MemoryClipboard>();
    clipboard->text = std::move(bytes);
    kolv::install_clipboard(clipboard);
    kolv::TextFieldWidget field;
    for (auto _ : state) {
        field.set_contents("");
        benchmark::DoNotOptimize(field.paste().tag());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    kolv::install_clipboard(nullptr);
}

void memchr_pass(benchmark::State& state) {
    const std::string bytes(PASTE_SIZE, 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(bytes.data(), '\n', bytes.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PASTE_SIZE));
}

const std::string& long_text() {
    static const std::string text =
        pasted_text().substr(0, kolv::TextFieldWidget::MAX_PASTED_CHARACTERS);
    return text;
}

void keystroke_in_long_field(benchmark::State& state) {
    install_font();
    kolv::TextFieldWidget field;
    field.set_contents(long_text());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            field.key_press(U'x', kolv::KeyFlags{kolv::KeyFlags::DOWN}, XPLM_VK_X).tag());
        benchmark::DoNotOptimize(
            field.key_press(8, kolv::KeyFlags{kolv::KeyFlags::DOWN}, XPLM_VK_BACK).tag());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void render_long_text(benchmark::State& state) {
    install_font();
    for (auto _ : state) {
        benchmark::DoNotOptimize(kolv::MAIN_FONT.render_string(long_text()));
        benchmark::DoNotOptimize(kolv::MAIN_FONT.render_string(long_text()));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// The medians of a benchmark and its anchor, and their ratio.
void print_ratio(const twk_bench::SummaryReporter& r, const char* what, const char* anchor) {
    const auto a = r.time_ms(what);
    const auto b = r.time_ms(anchor);
    if (a && b)
        std::printf("%s: %.3f ms, %s: %.3f ms, ratio %.1f\n", what, *a, anchor, *b, *a / *b);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("paste_10mb_text", paste, pasted_text())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("paste_10mb_nul", paste, std::string(PASTE_SIZE, '\0'))
        ->Unit(benchmark::kMillisecond);
    // A tenth of the bytes should take a tenth of the time: the paste is linear.
    benchmark::RegisterBenchmark("paste_1mb_nul", paste, std::string(PASTE_SIZE / 10, '\0'))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memchr_10mb", memchr_pass)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("keystroke_in_long_field", keystroke_in_long_field)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("render_long_text", render_long_text)
        ->Unit(benchmark::kMillisecond);

    twk_bench::SummaryReporter reporter;
    reporter.run(argc, argv);
    print_ratio(reporter, "paste_10mb_text", "memchr_10mb");
    print_ratio(reporter, "paste_10mb_nul", "memchr_10mb");
    print_ratio(reporter, "paste_10mb_nul", "paste_1mb_nul");
    print_ratio(reporter, "keystroke_in_long_field", "render_long_text");
    return 0;
}
