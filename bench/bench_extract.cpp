// Name extraction throughput on a generated 256 MiB binary, next to memchr over the same bytes.
#include "bench/bench_summary.h"
#include "kolv/src/os/mapped_file.h"
#include "twkscan/src/file.h"

#include <benchmark/benchmark.h>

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

constexpr std::size_t FILE_SIZE = std::size_t{256} << 20;
// Left out of the noise, so that one memchr call has to read every byte.
constexpr unsigned char ABSENT_BYTE = 0xFE;

// Binary noise with a dataref name embedded every few kilobytes, as in a large executable: some
// tens of thousands of names, most of them distinct.
void write_noise_file(const fs::path& path) {
    static const char* const PARTS[] = {"sim/",         "flightmodel/", "cockpit2/",  "gauges/",
                                        "engine/",      "position/",    "private/",   "controls/",
                                        "indicators/",  "weather/",     "operation/", "graphics/",
                                        "laminar/B738/"};
    std::vector<unsigned char> bytes(FILE_SIZE);
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t word = next();
        std::memcpy(&bytes[i], &word, 8);
    }
    for (unsigned char& b : bytes)
        b = b == ABSENT_BYTE ? 0 : b;
    for (std::size_t at = 1000; at + 200 < bytes.size(); at += 2000 + next() % 4000) {
        std::string name = "sim/";
        for (int part = 0; part < 3; ++part)
            name += PARTS[next() % 13];
        name += "value_" + std::to_string(next() % 40000);
        bytes[at - 1] = 0;
        std::memcpy(&bytes[at], name.c_str(), name.size() + 1);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}

// The same opening and mapping as the scan, then the cheapest full read there is.
void memchr_file(benchmark::State& state, const fs::path& path) {
    for (auto _ : state) {
        auto mapped = kolv::MappedFile::open(path);
        if (!mapped) {
            state.SkipWithError(mapped.error_text().c_str());
            return;
        }
        const void* hit = std::memchr(mapped->data(), ABSENT_BYTE, mapped->size());
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}

// The kernels alone over bytes already mapped and paged in.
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        fs::temp_directory_path() / ("twk_bench_extract_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "noise.bin";
    write_noise_file(path);

    benchmark::RegisterBenchmark("scan_file_for_dataref_strings", scan_file, path)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("memchr_mapped_file", memchr_file, path)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    for (const twk::NameSpanKernel& vector : twk::vector_name_span_kernels())
        benchmark::RegisterBenchmark((std::string("kernel_") + vector.name).c_str(), kernel, path,
                                     vector.find)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    benchmark::RegisterBenchmark("kernel_scalar", kernel, path, &twk::find_name_spans_scalar)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);

    twk_bench::SummaryReporter reporter;
    reporter.run(argc, argv);

    const auto scan = reporter.counter("scan_file_for_dataref_strings", "bytes_per_second");
    const auto memchr_pass = reporter.counter("memchr_mapped_file", "bytes_per_second");
    if (scan && memchr_pass)
        std::printf("scan %.2f GB/s, memchr %.2f GB/s, ratio %.2f (target at least 0.50)\n",
                    *scan / 1e9, *memchr_pass / 1e9, *scan / *memchr_pass);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
