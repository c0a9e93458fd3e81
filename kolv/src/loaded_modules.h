// The files of the shared libraries loaded in this process, the plug-ins among them: the way
// to a plug-in's full path when the simulator's answer was cut to its 256-byte buffer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kolv {

// The UTF-8 paths of the loaded modules whose paths start with `prefix` (byte for byte).
std::vector<std::string> loaded_modules_with_prefix(std::string_view prefix);

} // namespace kolv
