// Watching over the stand-in host's datarefs: a snapshot of 100,000 records and the pass that
// finds what changed since; recording 100 datarefs at every frame, the frame's share (the reads
// and handing the row over), while formatting and writing run on the recorder's own thread.
#include "bench/bench_search.h"
#include "bench/bench_watch.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkcommon/src/search/searcher.h"
#include "twkplugin/src/watch/recorder.h"
#include "twkplugin/src/watch/snapshot.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Records = std::vector<std::shared_ptr<twk::RefRecord>>;

// Every record of the shared world, in result order, as a search window's set holds them.
const Records& all_records() {
    static const auto everything =
        twk::SearchResults::create(twk::SearchParams{}, twk_bench::world().refs.get_sorted_refs());
    return everything->get_refs();
}

// A snapshot of 100,000 records, and the memory it holds.
void snapshot_100k(benchmark::State& state) {
    const Records& records = all_records();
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
    const Records& records = all_records();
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

void record_100_every_frame(benchmark::State& state) {
    auto& world = twk_bench::world();
    xphost::Host& host = *world.host;
    const std::vector<std::string> names(world.names.begin(), world.names.begin() + 100);
    const std::vector<XPLMDataRef> handles(world.handles.begin(), world.handles.begin() + 100);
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
        elapsed += 1.0 / 60;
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
    recorder.stop();
    state.counters["rows_written"] = static_cast<double>(recorder.status().rows);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(record_100_every_frame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
