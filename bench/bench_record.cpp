// Recording 100 datarefs of the stand-in host at every frame: the frame's share (the reads and
// handing the row over); formatting and writing run on the recorder's own thread meanwhile.
#include "bench/bench_watch.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/watch/recorder.h"
#include "xphost/src/datarefs.h"
#include "xphost/src/host.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Defines 100 float datarefs in a bare host, hands their records to a recorder and calls it once
// per simulated frame, summing the time of those calls alone. That sum is then set against direct
// reads of the same datarefs through their handles.
void record_100_every_frame(benchmark::State& state) {
    xphost::HostOptions options;
    options.load_world_plugins = false;
    options.load_world_lists = false;
    // Declared first and so destroyed last, after the records and the recorder that work on its
    // datarefs.
    xphost::Host host(options);
    std::vector<std::string> names;
    std::vector<XPLMDataRef> handles;
    for (int i = 0; i < 100; ++i) {
        names.push_back("bench/record/value_" + std::to_string(i));
        handles.push_back(host.datarefs().define(names.back(), xphost::DataType::Float, true));
    }
    twk::RefRecords refs;
    twk::Recorder recorder;
    for (const auto& record : refs.add(names, twk::RefSource::Xplane))
        (void)recorder.add(record);
    const auto dir =
        std::filesystem::temp_directory_path() / ("twk_bench_record_" + std::to_string(getpid()));
    if (!recorder.start(dir, "bench.csv").ok()) {
        state.SkipWithError("cannot write the recording");
        return;
    }
    double elapsed = 0;
    Clock::duration spent{};
    for (auto _ : state) {
        // Simulated time moves on by 1/60 s per pass however long the pass takes, so 60 passes
        // make about one second.
        elapsed += 1.0 / 60;
        // Only the first of the 100 values changes between frames, and the write stays outside the
        // hand-timed span.
        host.datarefs().put_float(handles[0], static_cast<float>(elapsed));
        const auto start = Clock::now();
        recorder.run_frame(elapsed);
        spent += Clock::now() - start;
    }
    // Anchor: the host's own reads of the same 100 datarefs.
    twk_bench::set_anchor_ratio(state, spent, [&] {
        float sum = 0;
        for (const XPLMDataRef handle : handles)
            sum += XPLMGetDataf(handle);
        benchmark::DoNotOptimize(sum);
    });
    // Stopping comes before the row count is read and before the folder is removed, so neither
    // happens while recording is still on.
    recorder.stop();
    state.counters["rows_written"] = static_cast<double>(recorder.status().rows);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(record_100_every_frame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
