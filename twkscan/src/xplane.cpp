// Scanning the simulator's installation for names.
#include "twkscan/src/xplane.h"

#include "kolv/src/xplog.h"
#include "twkscan/src/file.h"
#include "twkscan/src/list.h"

namespace twk {

// Collects names from one simulator folder in a fixed order: the two text lists, then the
// executable, whose file name is chosen at compile time by platform. A file that metadata_readable
// turns down is skipped in silence, while one that fails to scan is reported and leaves the
// entries of the others in place.
std::filesystem::path xplane_executable_path(const std::filesystem::path& system_folder) {
#if defined(__APPLE__)
    return system_folder / "X-Plane.app/Contents/MacOS/X-Plane";
#elif defined(_WIN32)
    return system_folder / "X-Plane.exe";
#else
    return system_folder / "X-Plane-x86_64";
#endif
}

std::vector<FileScan> scan_xplane(const std::filesystem::path& system_folder) {
    std::vector<FileScan> scans;
    for (const char* name : {"Resources/plugins/Commands.txt", "Resources/plugins/DataRefs.txt"}) {
        const std::filesystem::path path = system_folder / name;
        if (!metadata_readable(path))
            continue;
        auto names = load_list_file(path);
        if (names)
            scans.push_back({path, std::move(names).value()});
        else
            TWK_ERROR("Failed to scan ", path, ": ", names.error_text());
    }
    const std::filesystem::path executable = xplane_executable_path(system_folder);
    if (metadata_readable(executable)) {
        auto names = scan_file_for_dataref_strings(executable);
        if (names)
            scans.push_back({executable, std::move(names).value()});
        else
            print_line(kolv::concat("Error scanning ", executable, ": ", names.error_text()));
    }
    // Holds zero to three entries, so callers have to go by the path in an entry and not by its
    // position.
    return scans;
}

} // namespace twk
