// Name extraction from the bytes of any file: every slash-separated, name-shaped byte run.
#pragma once

#include "kolv/src/util/result.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace twk {

// A candidate's place in the scanned bytes.
struct NameSpan {
    std::size_t offset;
    std::size_t length;
    bool operator==(const NameSpan&) const = default;
};

// Appends the candidates of bytes in the order found, repeats included. The byte-at-a-time
// loop is the fallback and the reference the vector kernels are held to.
void find_name_spans_scalar(std::string_view bytes, std::vector<NameSpan>& spans);

using NameSpanFinder = void (*)(std::string_view bytes, std::vector<NameSpan>& spans);

struct NameSpanKernel {
    const char* name;
    NameSpanFinder find;
};

// The vector kernels this CPU can run, fastest first (AVX-512 and AVX2 on x86-64, NEON on
// arm64); extraction uses the first.
std::vector<NameSpanKernel> vector_name_span_kernels();

// The candidates of bytes, sorted and without repeats, found with the fastest kernel.
std::vector<std::string> extract_dataref_strings(std::string_view bytes);

// The candidates of the file, sorted and without repeats; an empty file has none.
kolv::Result<std::vector<std::string>>
scan_file_for_dataref_strings(const std::filesystem::path& path);

} // namespace twk
