// Scanning plug-in binaries for names.
#include "twkscan/src/plugin.h"

#include "kolv/src/xplog.h"
#include "twkscan/src/file.h"
#include "twkscan/src/folder_walk.h"

namespace twk {

// Collects dataref strings from plug-in binaries and reports failures on standard output, so
// callers get a list instead of an error. The folder scan hands walk_folder a set of callbacks and
// runs scan_plugin on each .xpl file it is given. A file that cannot be scanned adds no entry.
std::vector<FileScan> scan_plugin(const std::filesystem::path& path) {
    auto names = scan_file_for_dataref_strings(path);
    if (!names) {
        print_line(kolv::concat("Error scanning plugin file ", path, ": ", names.error_text()));
        return {};
    }
    std::vector<FileScan> scans;
    scans.push_back({path, std::move(names).value()});
    return scans;
}

std::vector<FileScan> scan_plugin_folder(const std::filesystem::path& folder,
                                         std::stop_token stop) {
    std::vector<FileScan> scans;
    FolderWalk walk;
    walk.file = [&](const std::filesystem::path& path, const std::filesystem::path&) {
        if (has_extension(path, "xpl", true))
            for (FileScan& scan : scan_plugin(path))
                scans.push_back(std::move(scan));
    };
    walk.failed = [](const std::filesystem::path& current, const std::string& reason,
                     bool listing) {
        print_line(kolv::concat(listing ? "Failed to scan path" : "Failed to scan path ", current,
                                ": ", reason));
    };
    // The token is this function's own copy, so it can be moved into the walk.
    walk.stop = std::move(stop);
    walk_folder(folder, walk);
    return scans;
}

} // namespace twk
