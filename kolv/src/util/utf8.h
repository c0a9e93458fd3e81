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

} // namespace kolv
