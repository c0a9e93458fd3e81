// UTF-8 validation and lossy decoding following the Unicode Standard's substitution practice.
#include "kolv/src/util/utf8.h"

#include <algorithm>

namespace kolv {

namespace {

// Bytes that form a valid prefix of a sequence starting at bytes[0], and the sequence's full
// length; a prefix shorter than the full length is the maximal subpart to replace.
struct Prefix {
    // Zero when the first byte cannot start a sequence. For E2 82 at the end of the text, valid is
    // 2 and needed is 3.
    std::size_t valid;
    std::size_t needed;
};

// Reads bytes[0] at once, so callers must rule out empty input.
Prefix scan_sequence(std::string_view bytes) {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    if (b0 < 0x80)
        return {1, 1};
    std::size_t needed = 0;
    // The range allowed for the next byte. Some lead bytes narrow it, for the second byte only.
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only encode ASCII values in overlong form.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        needed = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        needed = 3;
        // E0 followed by less than A0 would be overlong, and ED followed by more than 9F would
        // encode a surrogate.
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        needed = 4;
        // F0 followed by less than 90 would be overlong, and F4 followed by more than 8F would
        // pass U+10FFFF.
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        // The two numbers differ, so callers see an ill-formed sequence; they then step over one
        // byte.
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

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes)
        return text;
    std::size_t end = 0;
    while (end < text.size()) {
        // An ill-formed byte counts as one, so the loop always advances. With "a" followed by E2
        // 82 AC and a limit of 3, 1 + 3 exceeds the limit and only "a" is returned.
        const std::size_t length = std::max<std::size_t>(utf8_sequence_length(text.substr(end)), 1);
        if (end + length > max_bytes)
            break;
        end += length;
    }
    return text.substr(0, end);
}

bool utf8_incomplete(std::string_view bytes) {
    if (bytes.empty())
        return false;
    const Prefix p = scan_sequence(bytes);
    // Every byte must belong to the prefix: E2 82 is incomplete, but E2 41 is simply wrong, as
    // valid stops at 1.
    return p.valid == bytes.size() && p.needed > bytes.size();
}

Utf8CodePoint utf8_decode_next(std::string_view bytes) {
    const Prefix p = scan_sequence(bytes);
    if (p.valid != p.needed)
        return {U'\uFFFD', p.valid == 0 ? 1 : p.valid};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    char32_t c = p.needed == 1   ? lead
                 : p.needed == 2 ? lead & 0x1Fu
                 : p.needed == 3 ? lead & 0x0Fu
                                 : lead & 0x07u;
    // Each continuation byte adds six bits. E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    for (std::size_t k = 1; k < p.needed; ++k)
        c = (c << 6) | (static_cast<unsigned char>(bytes[k]) & 0x3Fu);
    return {c, p.needed};
}

bool append_utf8(std::string& out, char32_t c) {
    // Checked before anything is appended, so out is unchanged on failure.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return true;
}

namespace {
bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}
} // namespace

std::size_t utf8_length(std::string_view valid) {
    std::size_t count = 0;
    // Counts the bytes that start a code point, which is right only for valid input.
    for (char byte : valid)
        count += is_continuation(byte) ? 0 : 1;
    return count;
}

std::size_t utf8_offset(std::string_view valid, std::size_t position) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < valid.size(); ++i) {
        if (is_continuation(valid[i]))
            continue;
        // In "a", E2 82 AC, "b", position 2 is reached at byte 4, after the two earlier starts
        // were counted.
        if (seen == position)
            return i;
        ++seen;
    }
    return valid.size();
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
    // Only a first estimate: a single bad byte becomes three, so the result can outgrow it.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Prefix p = scan_sequence(bytes.substr(i));
        if (p.valid == p.needed) {
            out.append(bytes.substr(i, p.needed));
            i += p.needed;
        } else {
            out.append("\xEF\xBF\xBD");
            // Skips just the maximal subpart, so the byte that broke the sequence is scanned
            // again: E2 82 41 gives one U+FFFD and then "A".
            i += p.valid == 0 ? 1 : p.valid;
        }
    }
    return out;
}

} // namespace kolv
