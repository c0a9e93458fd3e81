// Fuzz target: the UTF-8 check, the sequence walk, lossy decoding and decoding one code point
// at a time agree on any bytes.
#include "kolv/src/util/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Whether the bytes split into well-formed sequences from start to end.
bool walks_to_end(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = kolv::utf8_sequence_length(bytes);
        if (length == 0 || length > bytes.size())
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool valid = !kolv::utf8_error(bytes).has_value();
    if (valid != walks_to_end(bytes))
        std::abort();
    const std::string lossy = kolv::utf8_lossy(bytes);
    if (kolv::utf8_error(lossy).has_value() || (lossy == bytes) != valid)
        std::abort();
    // Decoding step by step and encoding again gives the lossy text, one code point a step.
    std::string encoded;
    std::size_t code_points = 0;
    for (std::string_view rest = bytes; !rest.empty(); ++code_points) {
        const kolv::Utf8CodePoint next = kolv::utf8_decode_next(rest);
        if (next.length == 0 || next.length > rest.size() ||
            kolv::utf8_offset(lossy, code_points) != encoded.size() ||
            !kolv::append_utf8(encoded, next.code_point))
            std::abort();
        rest.remove_prefix(next.length);
    }
    if (encoded != lossy || kolv::utf8_length(lossy) != code_points ||
        kolv::utf8_offset(lossy, code_points) != lossy.size())
        std::abort();
    return 0;
}
