// UTF-8 checks and lossy decoding (maximal-subpart U+FFFD replacement).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kolv {

// Empty when the bytes are valid UTF-8; otherwise a readable text saying where the first
// invalid sequence starts.
std::optional<std::string> utf8_error(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by one U+FFFD per maximal subpart;
// every valid byte is kept, NUL and control characters included.
std::string utf8_lossy(std::string_view bytes);

// Length of the well-formed UTF-8 sequence at the start of bytes, or 0 when it is ill-formed
// (a truncated sequence at the end counts as ill-formed).
std::size_t utf8_sequence_length(std::string_view bytes);

// The longest start of the text of at most max_bytes that does not cut a sequence in two.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);
// Whether non-empty bytes are the well-formed start of a sequence that needs more bytes.
bool utf8_incomplete(std::string_view bytes);

// The code point at the start of non-empty bytes and the bytes it takes; an ill-formed
// sequence reads as U+FFFD over its maximal subpart, so decoding always moves on.
struct Utf8CodePoint {
    char32_t code_point = 0;
    std::size_t length = 0;
};
Utf8CodePoint utf8_decode_next(std::string_view bytes);

// Appends the encoding of a Unicode scalar value; surrogates and values past U+10FFFF are not
// characters, and nothing is appended for them (the result says which happened).
bool append_utf8(std::string& out, char32_t code_point);

// Code points in valid UTF-8, and the byte offset at which code point number position starts
// (the size for positions at or past the end).
std::size_t utf8_length(std::string_view valid);
std::size_t utf8_offset(std::string_view valid, std::size_t position);

} // namespace kolv
