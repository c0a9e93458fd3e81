// The user's aircraft: its name lists, its plug-ins and the files of a few fixed folders.
#pragma once

#include "twkscan/src/file_scan.h"

#include <filesystem>
#include <vector>

namespace twk {

// Scans the folder holding the .acf file; problems are reported on standard output. Deep: .obj
// files at every depth and .lua files at every depth below plugins/xlua/scripts as well;
// otherwise only the direct entries of a few fixed folders.
std::vector<FileScan> scan_aircraft(const std::filesystem::path& acf_path, bool deep);

} // namespace twk
