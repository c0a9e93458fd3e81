// Scanning an aircraft folder for names.
#include "twkscan/src/aircraft.h"

#include "kolv/src/xplog.h"
#include "twkscan/src/file.h"
#include "twkscan/src/list.h"
#include "twkscan/src/plugin.h"

namespace twk {

namespace {

namespace fs = std::filesystem;

bool is_regular_file_followed(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool is_scanned_file(const fs::path& path) {
    return has_extension(path, "acf", true) || has_extension(path, "obj", true) ||
           has_extension(path, "xpl", true);
}

// The direct entries of one folder; its subfolders are not entered.
void scan_folder_files(const fs::path& folder, std::vector<FileScan>& scans) {
    if (!metadata_readable(folder))
        return;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path& path = entries->path();
        if (!is_regular_file_followed(path) || !is_scanned_file(path))
            continue;
        auto names = scan_file_for_dataref_strings(path);
        if (!names)
            print_line(kolv::concat("Error scanning file ", path, ": ", names.error_text()));
        else if (!names->empty())
            scans.push_back({path, std::move(names).value()});
    }
    if (error)
        print_line(kolv::concat("Failed to scan path ", folder, ": ", error.message()));
}

} // namespace

std::vector<FileScan> scan_aircraft(const fs::path& acf_path) {
    std::vector<FileScan> scans;
    const fs::path folder = acf_path.parent_path();
    if (folder.empty())
        return scans;
    for (const char* name : {"dataref.txt", "cdataref.txt"}) {
        const fs::path path = folder / name;
        if (!is_regular_file_followed(path))
            continue;
        auto names = load_list_file(path);
        if (names)
            scans.push_back({path, std::move(names).value()});
        else
            print_line(kolv::concat("Error scanning file ", path, ": ", names.error_text()));
    }
    const fs::path plugins = folder / "plugins";
    if (metadata_readable(plugins)) {
        for (FileScan& scan : scan_plugin_folder(plugins))
            scans.push_back(std::move(scan));
    }
    // Worked off from the end: the xlua scripts first, the aircraft folder itself last.
    std::vector<fs::path> folders{folder, folder / "Custom Avionics", folder / "objects",
                                  folder / "fmod"};
    if (metadata_readable(folder / "plugins/xlua/scripts"))
        folders.push_back(folder / "plugins/xlua/scripts");
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        scan_folder_files(*it, scans);
    return scans;
}

} // namespace twk
