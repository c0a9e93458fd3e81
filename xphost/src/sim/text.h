// Small text helpers the host's file and script readers share.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace xphost {

// Without leading and trailing blanks, tabs and line ends.
std::string_view trim(std::string_view s);
// The pieces between separators, empty ones included ("a,,b" gives three).
std::vector<std::string_view> split(std::string_view s, char sep);

// An integer written in decimal (leading zeros change nothing) or in hex after "0x", with an
// optional leading '-', taking the whole text; empty for anything else or out of range.
std::optional<long long> parse_integer(std::string_view text);
// The same, limited to the range of int.
std::optional<int> parse_int(std::string_view text);

} // namespace xphost
