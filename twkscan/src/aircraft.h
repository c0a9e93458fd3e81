// The user's aircraft: its name lists, its plug-ins and the files of a few fixed folders.
#pragma once

#include "twkscan/src/file_scan.h"

#include <filesystem>
#include <vector>

namespace twk {

// Scans the folder holding the .acf file; problems are reported on standard output.
std::vector<FileScan> scan_aircraft(const std::filesystem::path& acf_path);

} // namespace twk
