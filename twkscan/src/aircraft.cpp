// Scanning an aircraft folder for names.
#include "twkscan/src/aircraft.h"

#include "kolv/src/os/folder_list.h"
#include "kolv/src/os/mapped_file.h"
#include "kolv/src/xplog.h"
#include "twkscan/src/file.h"
#include "twkscan/src/folder_walk.h"
#include "twkscan/src/list.h"
#include "twkscan/src/plugin.h"

#include <algorithm>
#include <cctype>

namespace twk {

namespace {

namespace fs = std::filesystem;

const std::vector<kolv::FolderEntry> NO_ENTRIES;

bool is_regular_file_followed(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool is_scanned_file(const fs::path& path) {
    return has_extension(path, "acf", true) || has_extension(path, "obj", true) ||
           has_extension(path, "xpl", true);
}

bool scan_found(const fs::path& path, std::vector<FileScan>& scans);

// The direct entries of one folder; its subfolders are not entered.
void scan_folder_files(const fs::path& folder, std::vector<FileScan>& scans) {
    if (!metadata_readable(folder))
        return;
    auto listing = kolv::list_folder(folder);
    if (!listing) {
        print_line(kolv::concat("Failed to scan path ", folder, ": ", listing.error_text()));
        return;
    }
    for (const kolv::FolderEntry& entry : listing->entries) {
        if (entry.kind == kolv::EntryKind::file && is_scanned_file(entry.path))
            scan_found(entry.path, scans);
    }
    if (!listing->broke_off.empty())
        print_line(kolv::concat("Failed to scan path ", folder, ": ", listing->broke_off));
}

// Reads one file found by the walk; a name-less file gives no pair. False when it cannot be read.
bool scan_found(const fs::path& path, std::vector<FileScan>& scans) {
    auto names = scan_file_for_dataref_strings(path);
    if (!names) {
        print_line(kolv::concat("Error scanning file ", path, ": ", names.error_text()));
        return false;
    }
    if (!names->empty())
        scans.push_back({path, std::move(names).value()});
    return true;
}

// Counts for the closing log line of a deep scan.
struct DeepCounts {
    // Files that could not be read are named in the log line, up to this many.
    static constexpr std::size_t NAMED_FAILURES = 3;
    std::size_t files_seen = 0;
    std::size_t files_read = 0;
    std::size_t loops = 0;
    std::size_t failed = 0;
    std::string failed_names;

    void failed_to_read(const fs::path& path) {
        if (failed++ < NAMED_FAILURES)
            failed_names += kolv::concat(failed == 1 ? "" : ", ", path);
    }
    std::string failures() const {
        if (failed == 0)
            return {};
        return kolv::concat("; ", failed, " could not be read (", failed_names,
                            failed > NAMED_FAILURES ? ", ..." : "", ")");
    }
};

// Reads the files in turn, a stop ending it before the next. The system is asked for the next
// few files ahead of their turn, so that on a cold disk they are read while one is scanned.
void read_in_turn(const std::vector<fs::path>& paths, std::vector<FileScan>& scans,
                  DeepCounts& counts, const std::stop_token& stop) {
    constexpr std::size_t AHEAD = 8;
    // Enough of a file for the system's own reading ahead to go on from as it is read.
    constexpr std::size_t HINTED_BYTES = std::size_t{4} << 20;
    for (std::size_t i = 0; i < std::min(AHEAD, paths.size()); ++i)
        kolv::read_ahead(paths[i], HINTED_BYTES);
    for (std::size_t i = 0; i < paths.size() && !stop.stop_requested(); ++i) {
        if (i + AHEAD < paths.size())
            kolv::read_ahead(paths[i + AHEAD], HINTED_BYTES);
        if (scan_found(paths[i], scans))
            ++counts.files_read;
        else
            counts.failed_to_read(paths[i]);
    }
}

// Every depth below root: .obj files anywhere, `also` at any depth, and .acf and .xpl files
// only where the fixed-folder scan reads them (direct entries of `flat_folders`). Nothing else
// is opened: the type is known from the name alone. The walk lists them, then they are read.
void scan_tree(const fs::path& root, const std::vector<fs::path>& flat_folders,
               std::string_view also, const fs::path& skipped, std::vector<FileScan>& scans,
               DeepCounts& counts, const std::stop_token& stop) {
    if (!metadata_readable(root))
        return;
    std::vector<fs::path> found;
    FolderWalk walk;
    walk.file = [&](const fs::path& path, const fs::path& folder) {
        ++counts.files_seen;
        const bool flat =
            std::find(flat_folders.begin(), flat_folders.end(), folder) != flat_folders.end();
        if (has_extension(path, "obj", true) ||
            (!also.empty() && has_extension(path, also, true)) ||
            (flat && (has_extension(path, "acf", true) || has_extension(path, "xpl", true))))
            found.push_back(path);
    };
    walk.enter = [&](const fs::path& folder) { return folder != skipped; };
    walk.stop = stop;
    walk.failed = [](const fs::path& folder, const std::string& reason, bool) {
        print_line(kolv::concat("Failed to scan path ", folder, ": ", reason));
    };
    walk.again = [&](const fs::path& folder) {
        ++counts.loops;
        TWK_WARN("Not scanning ", folder, " again: a link leads back to a folder already scanned");
    };
    walk_folder(root, walk);
    read_in_turn(found, scans, counts, stop);
}

} // namespace

std::vector<FileScan> scan_script_plugins(const fs::path& plugins_folder, const fs::path& skipped) {
    std::vector<FileScan> scans;
    DeepCounts counts;
    auto plugins = kolv::list_folder(plugins_folder);
    for (const kolv::FolderEntry& plugin : plugins ? plugins->entries : NO_ENTRIES) {
        if (plugin.path == skipped || plugin.kind != kolv::EntryKind::folder)
            continue;
        // One plug-in folder that cannot be listed leaves the others to read.
        auto entries = kolv::list_folder(plugin.path);
        for (const kolv::FolderEntry& entry : entries ? entries->entries : NO_ENTRIES) {
            std::string name = entry.path.filename().string();
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (name == "scripts" && entry.kind == kolv::EntryKind::folder)
                scan_tree(entry.path, {}, "lua", {}, scans, counts, {});
        }
    }
    if (counts.files_read != 0)
        TWK_INFO("Script plug-ins in ", plugins_folder, ": read ", counts.files_read, " of ",
                 counts.files_seen, " files");
    return scans;
}

std::vector<FileScan> scan_aircraft(const fs::path& acf_path, bool deep,
                                    const std::stop_token& stop) {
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
        for (FileScan& scan : scan_plugin_folder(plugins, stop))
            scans.push_back(std::move(scan));
    }
    const fs::path xlua = folder / "plugins/xlua/scripts";
    if (deep) {
        // The plug-in folder was walked for its binaries above; of it, only the scripts of
        // every script plug-in (xlua, SASL, others) and the objects are read here, at every
        // depth, and the whole walk below leaves it out, so no file is read twice.
        DeepCounts counts;
        scan_tree(plugins, {}, "lua", {}, scans, counts, stop);
        scan_tree(folder, {folder, folder / "Custom Avionics", folder / "objects", folder / "fmod"},
                  {}, plugins, scans, counts, stop);
        TWK_INFO("Aircraft scan of ", folder, ": read ", counts.files_read, " of ",
                 counts.files_seen, " files", counts.loops ? " (links looped back)" : "",
                 counts.failures());
        return scans;
    }
    // Worked off from the end: the xlua scripts first, the aircraft folder itself last.
    std::vector<fs::path> folders{folder, folder / "Custom Avionics", folder / "objects",
                                  folder / "fmod"};
    if (metadata_readable(xlua))
        folders.push_back(xlua);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        scan_folder_files(*it, scans);
    return scans;
}

} // namespace twk
