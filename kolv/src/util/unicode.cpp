// Lower-casing and white space from generated Unicode tables (scripts/gen_unicode_tables.py).
#include "kolv/src/util/unicode.h"

#include "kolv/src/util/utf8.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace kolv {

namespace {

// Lower-cases UTF-8 text and finds white space in it, walking the bytes one code point at a time
// and looking each one up in generated tables. The walkers take a byte position and step by the
// length of the sequence there, forwards or backwards; an ill-formed byte is a step of its own, so
// bad input can neither stall a loop nor get lost. Lower-casing settles capital sigma from its
// neighbours in the input before it turns to the mapping tables. Trimming and splitting share one
// white-space test and return views into the caller's text, which must outlive them.
struct LowerSingle {
    char32_t from;
    char32_t to;
};

// One code point that lower-cases to several. Only the first count entries of to are read, so
// count must not exceed 3.
struct LowerMulti {
    char32_t from;
    std::size_t count;
    char32_t to[3];
};

// Both ends are inclusive. Tables of these must be sorted by lo and free of overlaps for in_ranges
// to work.
struct CodeRange {
    char32_t lo;
    char32_t hi;
};

#include "kolv/src/util/unicode_tables.inc"

constexpr char32_t CAPITAL_SIGMA = 0x03A3;
constexpr char32_t FINAL_SIGMA = 0x03C2;
// Lies above 0x10FFFF, the last code point, so it can't be mistaken for a decoded one.
constexpr char32_t NO_CODE_POINT = 0xFFFFFFFF;

// Finds the first range that starts after c; the one before it is the only range that can hold c.
// With 41-5A and 61-7A, 0x5B lands on the second range, and the first ends at 5A, so the answer is
// false.
template <std::size_t N> bool in_ranges(const CodeRange (&ranges)[N], char32_t c) {
    const auto* it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                      [](char32_t v, const CodeRange& r) { return v < r.lo; });
    return it != std::begin(ranges) && c <= std::prev(it)->hi;
}

bool is_cased(char32_t c) {
    return in_ranges(CASED, c);
}
bool is_case_ignorable(char32_t c) {
    return in_ranges(CASE_IGNORABLE, c);
}

// The code point of the well-formed sequence of len bytes at the start of s.
char32_t decode(std::string_view s, std::size_t len) {
    return utf8_decode_next(s.substr(0, len)).code_point;
}

// The code point that ends just before pos, and where it starts; an ill-formed byte counts as
// a code point that is neither cased nor case-ignorable.
char32_t decode_before(std::string_view s, std::size_t& pos) {
    // Needs pos > 0. Steps back over continuation bytes to a possible lead byte, looking at no
    // more than four bytes, the longest sequence.
    std::size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
        --start;
    const std::size_t len = utf8_sequence_length(s.substr(start, pos - start));
    // The sequence must end exactly at pos. For 'A' followed by a stray 0x80, the walk back stops
    // at 'A', whose length is 1 and not 2, so the stray byte alone is consumed.
    if (len != pos - start) {
        --pos;
        return NO_CODE_POINT;
    }
    pos = start;
    return decode(s.substr(start), len);
}

// The forward counterpart of decode_before: reads the code point at pos and moves pos past it, by
// one byte if ill-formed.
char32_t decode_at(std::string_view s, std::size_t& pos) {
    const std::size_t len = utf8_sequence_length(s.substr(pos));
    if (len == 0) {
        ++pos;
        return NO_CODE_POINT;
    }
    const char32_t c = decode(s.substr(pos), len);
    pos += len;
    return c;
}

// Capital sigma at [start, end) ends a word: a cased letter comes before it and none after it,
// case-ignorable code points between them not counting.
bool is_final_sigma(std::string_view s, std::size_t start, std::size_t end) {
    char32_t c = NO_CODE_POINT;
    std::size_t pos = start;
    bool found = false;
    while (pos > 0) {
        c = decode_before(s, pos);
        if (!is_case_ignorable(c)) {
            found = true;
            break;
        }
    }
    // Without found, c could be a case-ignorable code point left over from reaching the start of
    // the text, and some of those are cased too.
    if (!found || !is_cased(c))
        return false;
    pos = end;
    while (pos < s.size()) {
        c = decode_at(s, pos);
        if (!is_case_ignorable(c))
            return !is_cased(c);
    }
    // Nothing but case-ignorable code points up to the end of the text, so the word ends here.
    return true;
}

// The binary search needs LOWER_SINGLE sorted by from. A code point in neither table is its own
// lower case and is appended unchanged.
void append_lower(std::string& out, char32_t c) {
    const auto* single =
        std::lower_bound(std::begin(LOWER_SINGLE), std::end(LOWER_SINGLE), c,
                         [](const LowerSingle& m, char32_t v) { return m.from < v; });
    if (single != std::end(LOWER_SINGLE) && single->from == c) {
        append_utf8(out, single->to);
        return;
    }
    for (const LowerMulti& m : LOWER_MULTI) {
        if (m.from == c) {
            for (std::size_t i = 0; i < m.count; ++i)
                append_utf8(out, m.to[i]);
            return;
        }
    }
    append_utf8(out, c);
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Length of the white-space code point at pos, or 0.
std::size_t white_space_length(std::string_view s, std::size_t pos) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80)
        return is_white_space(b) ? 1 : 0;
    const std::size_t len = utf8_sequence_length(s.substr(pos));
    return len != 0 && is_white_space(decode(s.substr(pos), len)) ? len : 0;
}

} // namespace

bool is_white_space(char32_t c) {
    return in_ranges(WHITE_SPACE, c);
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string to_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // ASCII needs neither decoding nor sigma handling, and each byte maps to one byte.
    if (is_ascii(text)) {
        std::transform(text.begin(), text.end(), std::back_inserter(out), ascii_lower);
        return out;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t len = utf8_sequence_length(text.substr(pos));
        if (len == 0) {
            out.push_back(text[pos++]);
            continue;
        }
        const char32_t c = decode(text.substr(pos), len);
        // Looks at the input, not at out, so the neighbours still have their original case. In
        // "ΟΣ" the sigma follows a cased letter and ends the text, giving "ος"; in "ΣΟ" nothing
        // precedes it, giving "σο".
        if (c == CAPITAL_SIGMA && is_final_sigma(text, pos, pos + len))
            append_utf8(out, FINAL_SIGMA);
        else if (c < 0x80)
            out.push_back(ascii_lower(static_cast<char>(c)));
        else
            append_lower(out, c);
        pos += len;
    }
    return out;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t len = white_space_length(text, begin);
        if (len == 0)
            break;
        begin += len;
    }
    std::size_t end = text.size();
    // Stopping at begin keeps text that is all white space from being trimmed twice; it gives an
    // empty view.
    while (end > begin) {
        // decode_before moves start, so end takes the new position only once the code point proves
        // to be white space.
        std::size_t start = end;
        const char32_t c = decode_before(text, start);
        if (c == NO_CODE_POINT || !is_white_space(c))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t piece_start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t len = white_space_length(text, pos);
        if (len == 0) {
            // One byte is enough even inside a longer sequence: a continuation byte can't start
            // one, so it never matches as white space.
            ++pos;
            continue;
        }
        // Skips the empty pieces between adjacent white space and at the front: " a  b" gives "a"
        // and "b".
        if (pos > piece_start)
            pieces.push_back(text.substr(piece_start, pos - piece_start));
        pos += len;
        piece_start = pos;
    }
    // The last piece has no white space after it to close it in the loop.
    if (pos > piece_start)
        pieces.push_back(text.substr(piece_start, pos - piece_start));
    return pieces;
}

} // namespace kolv
