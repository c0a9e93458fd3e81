// Name extraction on a sparse and a name-dense generated binary, beside memchr over the bytes.
#include "bench/bench_memchr.h"
#include "bench/bench_summary.h"
#include "kolv/src/os/mapped_file.h"
#include "twkscan/src/file.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t SPARSE_SIZE = std::size_t{256} << 20;
// The size and name count of the largest executable scanned in practice.
constexpr std::size_t DENSE_SIZE = std::size_t{704} << 20;
using twk_bench::ABSENT_BYTE;

// The parts names are made of.
const char* const PARTS[] = {
    "sim/",      "flightmodel/", "cockpit2/", "gauges/",    "engine/",   "position/",    "private/",
    "controls/", "indicators/",  "weather/",  "operation/", "graphics/", "laminar/B738/"};

// xorshift64: the same bytes on every run.
class Random {
public:
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// Random bytes without the anchor's byte.
std::vector<unsigned char> noise(Random& random, std::size_t size) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t word = random.next();
        std::memcpy(&bytes[i], &word, 8);
    }
    for (unsigned char& b : bytes)
        b = b == ABSENT_BYTE ? 0 : b;
    return bytes;
}

std::string make_name(Random& random) {
    std::string name = "sim/";
    for (int part = 0; part < 3; ++part)
        name += PARTS[random.next() % 13];
    return name + "value_" + std::to_string(random.next() % 40000);
}

void write_file(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Binary noise with a dataref name embedded every few kilobytes: some tens of thousands of
// names, most of them distinct.
void write_sparse_file(const fs::path& path) {
    Random random;
    std::vector<unsigned char> bytes = noise(random, SPARSE_SIZE);
    for (std::size_t at = 1000; at + 200 < bytes.size(); at += 2000 + random.next() % 4000) {
        const std::string name = make_name(random);
        bytes[at - 1] = 0;
        std::memcpy(&bytes[at], name.c_str(), name.size() + 1);
    }
    write_file(path, bytes);
}

// A large executable's shape, as measured on a 707 MB one (806,000 candidates, 299,000 of them
// distinct, a third of the first few thousand already repeats): string tables of up to 64 names
// back to back between stretches of code, 800,000 names of which three in ten repeat one of the
// last thousand written, the others drawn from 450,000 with a skew towards the first.
void write_dense_file(const fs::path& path) {
    constexpr std::size_t CANDIDATES = 800'000;
    constexpr std::size_t POOL = 450'000;
    constexpr std::size_t RECENT = 1024;
    Random random;
    std::vector<unsigned char> bytes = noise(random, DENSE_SIZE);
    std::vector<std::string> pool(POOL);
    for (std::string& name : pool)
        name = make_name(random) + "_" + std::to_string(random.next() % 100);
    std::vector<std::size_t> recent(RECENT);
    const std::size_t stride = DENSE_SIZE / CANDIDATES;
    std::size_t written = 0;
    while (written < CANDIDATES) {
        const std::size_t names =
            std::min<std::size_t>(1 + random.next() % 64, CANDIDATES - written);
        std::size_t at = written * stride;
        bytes[at++] = 0;
        for (std::size_t i = 0; i < names; ++i) {
            const double u = static_cast<double>(random.next() >> 11) / 9007199254740992.0;
            const std::size_t pick = written + i >= RECENT && random.next() % 10 < 3
                                         ? recent[random.next() % RECENT]
                                         : static_cast<std::size_t>(u * std::sqrt(u) * POOL);
            recent[(written + i) % RECENT] = pick;
            const std::string& name = pool[pick];
            std::memcpy(&bytes[at], name.c_str(), name.size() + 1);
            at += name.size() + 1;
        }
        written += names;
    }
    write_file(path, bytes);
}

void scan_file(benchmark::State& state, const fs::path& path) {
    std::size_t names = 0;
    for (auto _ : state) {
        auto found = twk::scan_file_for_dataref_strings(path);
        if (!found) {
            state.SkipWithError(found.error_text().c_str());
            return;
        }
        names = found->size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["names"] = static_cast<double>(names);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

// The same opening and mapping as the scan, then the cheapest full read there is.
void memchr_file(benchmark::State& state, const fs::path& path, unsigned char byte) {
    for (auto _ : state) {
        if (!twk_bench::memchr_mapped(state, path, byte))
            return;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}

// The kernels alone over bytes already mapped and paged in; candidates counts repeats.
void kernel(benchmark::State& state, const fs::path& path, twk::NameSpanFinder finder) {
    auto mapped = kolv::MappedFile::open(path);
    if (!mapped) {
        state.SkipWithError(mapped.error_text().c_str());
        return;
    }
    std::vector<twk::NameSpan> spans;
    for (auto _ : state) {
        spans.clear();
        finder(mapped->view(), spans);
        benchmark::DoNotOptimize(spans.data());
    }
    state.counters["candidates"] = static_cast<double>(spans.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mapped->size()));
}

// The largest executables of the machine's own tools (compilers and the like, of whatever
// language they were built from), so that real binaries stand beside the generated ones.
std::vector<fs::path> real_binaries(std::size_t count) {
    std::vector<std::pair<std::uintmax_t, fs::path>> found;
    std::error_code error;
    for (const char* dir : {"/usr/bin", "/usr/libexec", "/usr/lib/go/bin", "/usr/local/go/bin"}) {
        fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied,
                                            error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_symlink(error) || !it->is_regular_file(error))
                continue;
            char magic[4] = {};
            std::ifstream(it->path(), std::ios::binary).read(magic, 4);
            if (std::memcmp(magic,
                            "\x7F"
                            "ELF",
                            4) == 0)
                found.emplace_back(it->file_size(error), it->path());
        }
        error.clear();
    }
    std::sort(found.rbegin(), found.rend());
    std::vector<fs::path> paths;
    for (std::size_t i = 0; i < found.size() && paths.size() < count; ++i)
        paths.push_back(found[i].second);
    return paths;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        fs::temp_directory_path() / ("twk_bench_extract_" + std::to_string(getpid()));
    fs::create_directories(folder);
    struct Case {
        std::string name;
        fs::path path;
    };
    std::vector<Case> cases = {{"sparse", folder / "sparse.bin"}, {"dense", folder / "dense.bin"}};
    write_sparse_file(cases[0].path);
    write_dense_file(cases[1].path);
    for (const fs::path& binary : real_binaries(4))
        cases.push_back({"real_" + binary.filename().string(), binary});

    const auto named = [](const std::string& bench, const Case& c) {
        return std::string(bench) + "/" + c.name;
    };
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(named("scan_file_for_dataref_strings", c).c_str(), scan_file,
                                     c.path)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        benchmark::RegisterBenchmark(named("memchr_mapped_file", c).c_str(), memchr_file, c.path,
                                     twk_bench::rarest_byte(c.path))
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        if (c.name.starts_with("real_"))
            continue;
        for (const twk::NameSpanKernel& vector : twk::vector_name_span_kernels())
            benchmark::RegisterBenchmark(
                named((std::string("kernel_") + vector.name).c_str(), c).c_str(), kernel, c.path,
                vector.find)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
    }
    benchmark::RegisterBenchmark("kernel_scalar/sparse", kernel, cases[0].path,
                                 &twk::find_name_spans_scalar)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);

    twk_bench::SummaryReporter reporter;
    reporter.run(argc, argv);

    // Time against memchr's time: at least half memchr's speed is a ratio of at most 2.
    for (const Case& c : cases) {
        const std::string note = c.path.string() + ", " +
                                 std::to_string(fs::file_size(c.path) >> 20) +
                                 " MiB; target <= 2.0, half memchr's speed";
        reporter.print_ratio(("extract_" + c.name).c_str(),
                             named("scan_file_for_dataref_strings", c),
                             reporter.time_ms(named("memchr_mapped_file", c)), note.c_str());
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
