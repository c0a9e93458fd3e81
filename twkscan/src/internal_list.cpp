// Splitting the built-in name list, which the build embeds from twkscan/data/internal_list.txt.
#include "twkscan/src/internal_list.h"

#include <cstddef>

namespace twk {

// Generated at build time from the data file.
extern const unsigned char TWK_INTERNAL_LIST[];
extern const std::size_t TWK_INTERNAL_LIST_SIZE;

std::string_view internal_list_text() {
    return {reinterpret_cast<const char*>(TWK_INTERNAL_LIST), TWK_INTERNAL_LIST_SIZE};
}

std::vector<std::string> scan_internal_list() {
    const std::string_view text = internal_list_text();
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos;
         end = text.find('\n', start)) {
        names.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    names.emplace_back(text.substr(start));
    return names;
}

} // namespace twk
