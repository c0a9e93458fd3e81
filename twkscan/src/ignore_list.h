// The user's ignore lists beside the plug-ins: names that are shown but never read.
#pragma once

#include "twkscan/src/file_scan.h"

#include <filesystem>
#include <vector>

namespace twk {

// One entry per ignore list read, even when it holds no names; missing lists are skipped and
// unreadable ones reported on standard output.
std::vector<FileScan> scan_ignore_list(const std::filesystem::path& system_folder);

} // namespace twk
