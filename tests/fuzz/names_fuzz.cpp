// Fuzz target: any bytes as a scanned file; every vector kernel must find exactly what the
// byte-at-a-time loop finds, and the file's candidates must be the loop's, sorted and unique.
#include "tests/fuzz/fuzz_file.h"
#include "twkscan/src/file.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const twk_fuzz::ScratchFile SCANNED("twk_fuzz_names");
    static const std::vector<twk::NameSpanKernel> KERNELS = twk::vector_name_span_kernels();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::vector<twk::NameSpan> expected;
    twk::find_name_spans_scalar(bytes, expected);
    for (const auto& kernel : KERNELS) {
        std::vector<twk::NameSpan> got;
        kernel.find(bytes, got);
        if (got != expected)
            std::abort();
    }

    std::vector<std::string> names;
    for (const auto& span : expected)
        names.emplace_back(bytes.substr(span.offset, span.length));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    const auto scanned = twk::scan_file_for_dataref_strings(SCANNED.write(data, size));
    if (!scanned.ok() || scanned.value() != names)
        std::abort();
    return 0;
}
