// Plug-in binaries: one loaded plug-in's file, or every .xpl below a folder.
#pragma once

#include "twkscan/src/file_scan.h"

#include <filesystem>
#include <stop_token>
#include <vector>

namespace twk {

// The names of one plug-in file: one entry, even without names, or none when it cannot be
// scanned (reported on standard output).
std::vector<FileScan> scan_plugin(const std::filesystem::path& path);

// Every .xpl file at any depth below folder, symbolic links followed; a folder reached again
// (through a link cycle) is walked once; a stop requested ends the walk.
std::vector<FileScan> scan_plugin_folder(const std::filesystem::path& folder,
                                         std::stop_token stop = {});

} // namespace twk
