// FlyWithLua scripts: every .lua file below the scripts folder.
#pragma once

#include "kolv/src/util/result.h"
#include "twkscan/src/file_scan.h"

#include <filesystem>
#include <vector>

namespace twk {

// One entry per script, even without names. A script that cannot be scanned fails the whole
// call; a missing folder gives an empty result.
kolv::Result<std::vector<FileScan>> scan_lua_folder(const std::filesystem::path& folder);

} // namespace twk
