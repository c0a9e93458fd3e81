// Small text helpers the host's file and script readers share.
#pragma once

#include <string_view>
#include <vector>

namespace xphost {

// Without leading and trailing blanks, tabs and line ends.
std::string_view trim(std::string_view s);
// The pieces between separators, empty ones included ("a,,b" gives three).
std::vector<std::string_view> split(std::string_view s, char sep);

} // namespace xphost
