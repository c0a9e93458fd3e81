// The page the server gives a browser at "/": search, values, editing, commands, snapshots and
// freezes over the server's own API, with nothing fetched from anywhere else.
#pragma once

#include <string_view>

namespace twk {

std::string_view web_page();

} // namespace twk
