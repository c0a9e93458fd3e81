// The host's folders and files as native paths: preferences, system folder, aircraft, plug-ins.
#pragma once

#include "kolv/src/util/result.h"

#include <filesystem>
#include <string_view>

namespace kolv {

// The file <stem>.json beside the host's own preferences file.
Result<std::filesystem::path> get_prefs_path(std::string_view stem);
// The host's installation folder, as the host returns it (with its trailing separator).
Result<std::filesystem::path> get_xplane_system_path();
// The full path of that aircraft's .acf file.
Result<std::filesystem::path> get_aircraft_path(int index);
// The plug-in's file path; a failure is logged here as well as returned.
Result<std::filesystem::path> get_plugin_path(int plugin_id);

} // namespace kolv
