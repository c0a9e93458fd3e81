// Where the names known at the last stop are kept, to be offered again at the next start.
#pragma once

#include <array>
#include <filesystem>

namespace twk {

// Below the simulator's folder: datarefs, then commands.
inline std::array<std::filesystem::path, 2>
last_run_files(const std::filesystem::path& system_folder) {
    const std::filesystem::path folder = system_folder / "Output" / "preferences";
    return {folder / "twk_last_run_datarefs.txt", folder / "twk_last_run_commandrefs.txt"};
}

} // namespace twk
