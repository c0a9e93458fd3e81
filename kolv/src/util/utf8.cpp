// UTF-8 validation and lossy decoding following the Unicode Standard's substitution practice.
#include "kolv/src/util/utf8.h"

namespace kolv {

namespace {

// Bytes that form a valid prefix of a sequence starting at bytes[0], and the sequence's full
// length; a prefix shorter than the full length is the maximal subpart to replace.
struct Prefix {
    std::size_t valid;
    std::size_t needed;
};

Prefix scan_sequence(std::string_view bytes) {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    if (b0 < 0x80)
        return {1, 1};
    std::size_t needed = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        needed = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        needed = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        needed = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return {0, 1};
    }
    std::size_t i = 1;
    for (; i < needed && i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < lo || b > hi)
            break;
        lo = 0x80;
        hi = 0xBF;
    }
    return {i, needed};
}

} // namespace

std::size_t utf8_sequence_length(std::string_view bytes) {
    if (bytes.empty())
        return 0;
    const Prefix p = scan_sequence(bytes);
    return p.valid == p.needed ? p.needed : 0;
}

std::optional<std::string> utf8_error(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Prefix p = scan_sequence(bytes.substr(i));
        if (p.valid != p.needed)
            return "invalid utf-8 sequence of " + std::to_string(p.valid == 0 ? 1 : p.valid) +
                   " bytes from index " + std::to_string(i);
        i += p.needed;
    }
    return std::nullopt;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Prefix p = scan_sequence(bytes.substr(i));
        if (p.valid == p.needed) {
            out.append(bytes.substr(i, p.needed));
            i += p.needed;
        } else {
            out.append("\xEF\xBF\xBD");
            i += p.valid == 0 ? 1 : p.valid;
        }
    }
    return out;
}

} // namespace kolv
