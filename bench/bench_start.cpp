// The plug-in's start (XPluginStart and XPluginEnable) and stop inside the stand-in host.
#include "xphost/src/host.h"
#include "xphost/src/sim/plugins.h"
#include "xplm/xplm.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Creates a fresh directory tree under the system's temporary directory and hands it to the
// caller, who has to remove it. mkdtemp writes the unique suffix over the X's in place, so the
// path is built in a mutable string and read back afterwards.
std::filesystem::path make_world() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twk-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    const std::filesystem::path world = pattern;
    std::filesystem::create_directories(world / "Output" / "preferences");
    std::filesystem::create_directories(world / "Resources" / "plugins");
    return world;
}

// Argument 0 times host.start(), 1 times host.stop(). Each iteration builds a new host, but all
// iterations of a run share one world directory.
void start_and_stop(benchmark::State& state) {
    const std::filesystem::path world = make_world();
    const bool measure_stop = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        xphost::HostOptions options;
        options.world_dir = world;
        options.load_world_plugins = false;
        xphost::Host host(options);
        // The entry points are passed as function pointers; make_world puts no file at this path.
        host.plugins().add_in_process(
            (world / "Tarnwick.xpl").string(),
            {XPluginStart, XPluginStop, XPluginEnable, XPluginDisable, XPluginReceiveMessage});
        if (measure_stop) {
            host.start();
            state.ResumeTiming();
            host.stop();
        } else {
            state.ResumeTiming();
            host.start();
            state.PauseTiming();
            host.stop();
            // The next iteration opens with PauseTiming, which needs a running timer.
            state.ResumeTiming();
        }
    }
    std::filesystem::remove_all(world);
}

} // namespace

BENCHMARK(start_and_stop)->ArgName("stop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
