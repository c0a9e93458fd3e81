// Unicode text helpers: the full lower-case mapping and Unicode white space.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kolv {

// True for the code points with the Unicode White_Space property.
bool is_white_space(char32_t c);

// True when every byte is below 0x80.
bool is_ascii(std::string_view text);

// The text with the full Unicode lower-case mapping applied, including the final form of
// capital sigma at the end of a word. Bytes that are not valid UTF-8 are kept as they are.
std::string to_lower(std::string_view text);

// The text without leading and trailing white space.
std::string_view trim_white_space(std::string_view text);

// The non-empty pieces between runs of white space, in order.
std::vector<std::string_view> split_white_space(std::string_view text);

} // namespace kolv
