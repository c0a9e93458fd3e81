// Fuzz target: any bytes as a list file, read whole, for deprecated names only, and line by line.
#include "kolv/src/util/utf8.h"
#include "tests/fuzz/fuzz_file.h"
#include "twkscan/src/list.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A line's name starts the line and is never empty; the matcher gets valid UTF-8 only.
void check_lines(std::string_view text) {
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (const auto name = twk::LIST_FILE_LINE.match(line)) {
            if (name->empty() || name->data() != line.data() || name->size() > line.size())
                std::abort();
        }
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const twk_fuzz::ScratchFile LIST("twk_fuzz_list");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_lines(kolv::utf8_lossy(bytes));

    const auto& path = LIST.write(data, size);
    const auto names = twk::load_list_file(path);
    const auto deprecated = twk::load_deprecated_datarefs_txt(path);
    const bool valid = !kolv::utf8_error(bytes).has_value();
    // Only invalid UTF-8 may fail a readable file, and it fails both readers alike.
    if (names.ok() != valid || deprecated.ok() != valid)
        std::abort();
    if (!valid)
        return 0;
    for (const auto& name : names.value()) {
        if (name.empty() || bytes.find(name) == std::string_view::npos)
            std::abort();
    }
    // The deprecated names are some of the names, in the same order.
    auto next = names.value().begin();
    for (const auto& name : deprecated.value()) {
        next = std::find(next, names.value().end(), name);
        if (next == names.value().end())
            std::abort();
        ++next;
    }
    return 0;
}
