// The user's aircraft: its name lists, its plug-ins and the files of a few fixed folders.
#pragma once

#include "twkscan/src/file_scan.h"

#include <filesystem>
#include <stop_token>
#include <vector>

namespace twk {

// Scans the folder holding the .acf file; problems are reported on standard output. Deep: .obj
// files at every depth and .lua files at every depth below the aircraft's plug-in folder as
// well; otherwise only the direct entries of a few fixed folders. A stop requested ends the
// folder walks early with what was read so far.
std::vector<FileScan> scan_aircraft(const std::filesystem::path& acf_path, bool deep,
                                    const std::stop_token& stop = {});

// The scripts of the simulator's script plug-ins: .lua files (and objects) at every depth below
// each <plug-in>/scripts folder (in any case) of plugins_folder, but none of the skipped
// plug-in's, which is read on its own. Problems are reported on standard output.
std::vector<FileScan> scan_script_plugins(const std::filesystem::path& plugins_folder,
                                          const std::filesystem::path& skipped);

} // namespace twk
