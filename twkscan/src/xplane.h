// The simulator's own names: its two lists and its executable.
#pragma once

#include "twkscan/src/file_scan.h"

#include <filesystem>
#include <vector>

namespace twk {

// The simulator's executable below its system folder, for the platform we run on.
std::filesystem::path xplane_executable_path(const std::filesystem::path& system_folder);

// Commands.txt, DataRefs.txt (every line) and the executable, each when present; one entry per
// file read, even without names.
std::vector<FileScan> scan_xplane(const std::filesystem::path& system_folder);

} // namespace twk
