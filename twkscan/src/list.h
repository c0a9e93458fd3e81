// Plain name lists: each line starts with a dataref or command name.
#pragma once

#include "kolv/src/util/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twk {

// Finds the name of one list line: its leading run of non-white-space characters (Unicode white
// space), together with the one white-space character that ended it, if any. A line that is
// empty or starts with white space has none. The line must be valid UTF-8.
struct ListFileLine {
    std::optional<std::string_view> match(std::string_view line) const;
};

// Stateless, so one shared matcher serves every thread.
inline constexpr ListFileLine LIST_FILE_LINE{};

// The names of the list in file order, repeats included; any error (open, read, invalid UTF-8)
// gives no names at all.
kolv::Result<std::vector<std::string>> load_list_file(const std::filesystem::path& path);

// The names of the lines that contain "DEPRECATED" (capitals) anywhere.
kolv::Result<std::vector<std::string>>
load_deprecated_datarefs_txt(const std::filesystem::path& path);

} // namespace twk
