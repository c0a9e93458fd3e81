// Whole-aircraft scan over a generated aircraft (2,000 objects in subfolders, 500 MB, textures
// and scripts beside them), next to memchr over the same objects' bytes; and the same scan from
// a cold disk next to cat over the objects.
#include "bench/bench_memchr.h"
#include "bench/bench_summary.h"
#include "twkscan/src/aircraft.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes a made-up aircraft into a temporary folder, then times two passes over it: a full scan
// started from the .acf file, and a plain memchr read of the object files alone. Both passes share
// one read-only Aircraft record, which supplies the paths and the byte count behind their rates.
// The folder has to exist before the benchmarks run and is deleted after the results are printed.
constexpr int OBJECTS = 2000;
// 250 KiB is 256,000 bytes, so 2,000 objects come to 512,000,000 bytes, printed at the end as 512
// MB.
constexpr std::size_t OBJECT_SIZE = std::size_t{250} << 10;
constexpr int TEXTURES = 1000;
constexpr int SCRIPTS = 200;

struct Aircraft {
    fs::path acf;
    std::vector<fs::path> objects;
    std::size_t object_bytes = 0;
    // The objects in the order the scan reads them.
    std::vector<fs::path> scan_order;
};

// Object text is mostly numbers and keywords with a dataref name every few hundred bytes, as in
// the cockpit objects of a real airliner.
std::string object_text(int index) {
    std::string text;
    text.reserve(OBJECT_SIZE);
    // Seeding by index gives each object its own text. The seed must not be zero, since xorshift
    // would then yield only zeros.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(index);
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // One round adds at most 93 bytes, a 33-byte VT line and a 60-byte ANIM line, so the 128 bytes
    // of headroom keep the text from outgrowing OBJECT_SIZE and the resize below only ever pads.
    while (text.size() + 128 < OBJECT_SIZE) {
        text += "VT " + std::to_string(next() % 1000) + ".25 -0.5 " + std::to_string(next() % 97) +
                " 0 1 0 0.5 0.25\n";
        if (next() % 6 == 0)
            text += "ANIM_rotate 0 0 1 0 90 0 1 sim/cockpit2/switches/panel_" +
                    std::to_string(next() % 5000) + "\n";
    }
    text.resize(OBJECT_SIZE, '\n');
    return text;
}

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Aircraft make_aircraft(const fs::path& folder) {
    Aircraft plane;
    plane.acf = folder / "Jet/jet.acf";
    write(plane.acf, "I\n1100 Version\nP acf/_name sim/aircraft/view/acf_ICAO\n");
    for (int i = 0; i < OBJECTS; ++i) {
        // Spreads the objects over 140 folders, as 20 and 7 share no factor: number 45 becomes
        // group_5/part_3/obj_45.obj.
        const fs::path path = folder / "Jet/objects" / ("group_" + std::to_string(i % 20)) /
                              ("part_" + std::to_string(i % 7)) /
                              ("obj_" + std::to_string(i) + ".obj");
        write(path, object_text(i));
        plane.objects.push_back(path);
        plane.object_bytes += OBJECT_SIZE;
    }
    // Never opened by the scan: their names alone rule them out.
    for (int i = 0; i < TEXTURES; ++i)
        write(folder / "Jet/objects" / ("group_" + std::to_string(i % 20)) /
                  ("tex_" + std::to_string(i) + ".png"),
              std::string(4096, 'x'));
    for (int i = 0; i < SCRIPTS; ++i)
        write(folder / "Jet/plugins/xlua/scripts" / ("system_" + std::to_string(i % 10)) /
                  ("s" + std::to_string(i) + ".lua"),
              "local a = find_dataref(\"sim/flightmodel/position/v_" + std::to_string(i) + "\")\n");
    return plane;
}

void whole_aircraft(benchmark::State& state, const Aircraft* plane) {
    std::size_t files = 0;
    for (auto _ : state) {
        auto scans = twk::scan_aircraft(plane->acf, true);
        // Overwritten on each pass, so the counter shows the last scan's result count, not a sum.
        files = scans.size();
        benchmark::DoNotOptimize(scans);
    }
    state.counters["files_with_names"] = static_cast<double>(files);
    // The library multiplies this per-pass value by the iterations and divides by the time.
    state.counters["objects_per_second"] = benchmark::Counter(
        static_cast<double>(OBJECTS), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plane->object_bytes));
}

// Opening and mapping each object as the scan does, then the cheapest full read there is.
void memchr_objects(benchmark::State& state, const Aircraft* plane) {
    for (auto _ : state) {
        for (const fs::path& path : plane->objects)
            if (!twk_bench::memchr_mapped(state, path))
                return;
    }
    state.counters["objects_per_second"] = benchmark::Counter(
        static_cast<double>(OBJECTS), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plane->object_bytes));
}

// Drops every file of the aircraft from the page cache (written out first: a dirty page stays),
// so that the next read comes from the disk. Only these files: the machine's other caches stay.
void drop_from_cache(const fs::path& folder) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The whole scan from a cold disk, every iteration's files dropped from the cache first.
void whole_aircraft_cold(benchmark::State& state, const Aircraft* plane) {
    for (auto _ : state) {
        state.PauseTiming();
        drop_from_cache(plane->acf.parent_path());
        state.ResumeTiming();
        auto scans = twk::scan_aircraft(plane->acf, true);
        benchmark::DoNotOptimize(scans);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plane->object_bytes));
}

// cat over the same objects from a cold disk, in the scan's order, into /dev/null.
void cat_objects_cold(benchmark::State& state, const Aircraft* plane) {
    std::vector<std::string> arguments{"cat"};
    for (const fs::path& path : plane->scan_order)
        arguments.push_back(path.string());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        state.PauseTiming();
        drop_from_cache(plane->acf.parent_path());
        state.ResumeTiming();
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("cat failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plane->object_bytes));
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        fs::temp_directory_path() / ("twk_bench_aircraft_" + std::to_string(getpid()));
    Aircraft plane = make_aircraft(folder);
    for (const twk::FileScan& scan : twk::scan_aircraft(plane.acf, true))
        if (scan.path.extension() == ".obj")
            plane.scan_order.push_back(scan.path);

    using Run = void (*)(benchmark::State&, const Aircraft*);
    for (const auto& [name, run] :
         {std::pair<const char*, Run>{"scan_aircraft_whole", whole_aircraft},
          std::pair<const char*, Run>{"memchr_same_objects", memchr_objects},
          std::pair<const char*, Run>{"scan_aircraft_cold", whole_aircraft_cold},
          std::pair<const char*, Run>{"cat_same_objects_cold", cat_objects_cold}})
        // Real time: cat's reading is another process's, and a cold read is mostly waiting.
        benchmark::RegisterBenchmark(name, run, &plane)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->UseRealTime();

    twk_bench::SummaryReporter reporter;
    reporter.run(argc, argv);

    std::printf("aircraft of %d objects, %.0f MB\n", OBJECTS,
                static_cast<double>(plane.object_bytes) / 1e6);
    for (const char* name : {"scan_aircraft_whole", "memchr_same_objects"})
        std::printf("  %s: %.0f objects/s, %.2f GB/s\n", name,
                    reporter.counter(name, "objects_per_second").value_or(0),
                    reporter.counter(name, "bytes_per_second").value_or(0) / 1e9);
    // Time against memchr's time: at least half memchr's speed is a ratio of at most 2.
    reporter.print_ratio("aircraft_page_cached", "scan_aircraft_whole",
                         reporter.time_ms("memchr_same_objects"),
                         "target <= 2.0, half memchr's speed");
    // Time against cat's time: at least 0.9 of cat's speed is a ratio of at most 1.11.
    reporter.print_ratio("aircraft_cold", "scan_aircraft_cold",
                         reporter.time_ms("cat_same_objects_cold"),
                         "objects dropped from the page cache before each run of either; "
                         "target <= 1.11, 0.9 of cat's speed");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
