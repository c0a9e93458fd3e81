// The metadata columns of the simulator's DataRefs.txt: type, writable, units, description.
#pragma once

#include "kolv/src/util/result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twk {

// The columns of one line; empty when the line has none.
struct ListedColumns {
    std::string name;
    std::string type;
    std::string units;
    std::string description;
    std::optional<bool> writable;
};

struct ListedInfoRead {
    std::vector<ListedColumns> lines;
    // Lines with fewer than the type and writable columns, with columns past the status note,
    // and lines that are not UTF-8; each is kept as far as it goes or skipped.
    std::size_t missing_columns = 0;
    std::size_t extra_columns = 0;
    std::size_t invalid_lines = 0;
};

// One line: name, type, writable ("y"/"n"), units, description and an optional status note
// (joined to the description), tab-separated. False for a line that names nothing.
bool parse_listed_line(std::string_view line, ListedInfoRead& read);

// Every named line of the file; the first line is the file's header and is skipped.
kolv::Result<ListedInfoRead> load_listed_info(const std::filesystem::path& path);

} // namespace twk
