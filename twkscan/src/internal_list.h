// The names built into the plug-in: the simulator's private datarefs as far as we know them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace twk {

// The built-in text: one name per line, each line ending with a line feed.
std::string_view internal_list_text();

// The built-in names in stored order. Split at every line feed, so the last entry is the empty
// piece after the final one; resolving it finds nothing.
std::vector<std::string> scan_internal_list();

} // namespace twk
