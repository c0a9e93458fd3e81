// Scanning plug-in binaries for names.
#include "twkscan/src/plugin.h"

#include "kolv/src/xplog.h"
#include "twkscan/src/file.h"

#include <set>

namespace twk {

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

std::vector<FileScan> scan_plugin_folder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<FileScan> scans;
    std::set<fs::path> walked;
    std::vector<fs::path> stack{folder};
    while (!stack.empty()) {
        const fs::path current = std::move(stack.back());
        stack.pop_back();
        std::error_code error;
        fs::path key = fs::canonical(current, error);
        if (error)
            key = current.lexically_normal();
        if (!walked.insert(std::move(key)).second)
            continue;
        fs::directory_iterator entries(current, error);
        if (error) {
            print_line(kolv::concat("Failed to scan path", current, ": ", error.message()));
            continue;
        }
        for (; entries != fs::directory_iterator(); entries.increment(error)) {
            const fs::directory_entry& entry = *entries;
            std::error_code status_error;
            const fs::file_status status = entry.status(status_error);
            if (fs::is_directory(status)) {
                stack.push_back(entry.path());
            } else if (fs::is_regular_file(status) && has_extension(entry.path(), "xpl", true)) {
                for (FileScan& scan : scan_plugin(entry.path()))
                    scans.push_back(std::move(scan));
            }
        }
        if (error)
            print_line(kolv::concat("Failed to scan path ", current, ": ", error.message()));
    }
    return scans;
}

} // namespace twk
