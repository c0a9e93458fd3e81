// Walking the FlyWithLua scripts folder: every depth, links not followed, unreadable parts skipped.
#include "twkscan/src/fly_with_lua.h"

#include "kolv/src/xplog.h"
#include "twkscan/src/file.h"

namespace twk {

// Collects the names of each .lua file by walking the tree with an explicit stack of open
// directory iterators instead of recursion. The top of the stack is the folder being listed, so a
// subfolder is finished before its parent goes on. Folders that cannot be opened or listed further
// are dropped silently, but a failed script scan ends the call and discards the scans gathered so
// far.
kolv::Result<std::vector<FileScan>> scan_lua_folder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<FileScan> scans;
    // Depth first, each entry before what lies below it, the folder itself first of all.
    const auto visit = [&](const fs::path& path) -> kolv::Result<void> {
        if (!has_extension(path, "lua", false))
            return {};
        TWK_TRACE("Scanning Lua file \"", path, "\"");
        auto names = scan_file_for_dataref_strings(path);
        if (!names)
            return names.error();
        scans.push_back({path, std::move(names).value()});
        return {};
    };
    if (!metadata_readable(folder))
        return scans;
    if (auto visited = visit(folder); !visited)
        return visited.error();
    std::vector<fs::directory_iterator> open_folders;
    std::error_code error;
    fs::directory_iterator top(folder, error);
    if (!error)
        open_folders.push_back(std::move(top));
    while (!open_folders.empty()) {
        fs::directory_iterator& entries = open_folders.back();
        if (entries == fs::directory_iterator()) {
            open_folders.pop_back();
            continue;
        }
        // Copied, and the type read, before the increment below moves the iterator off this entry.
        const fs::path path = entries->path();
        std::error_code status_error;
        // The link's own type is asked for, so a linked folder is not entered and cannot cause an
        // endless loop.
        const bool is_folder = fs::is_directory(entries->symlink_status(status_error));
        entries.increment(error);
        // Only the rest of this folder is lost; the entry in hand is still visited and, if a
        // folder, entered.
        if (error)
            open_folders.pop_back();
        if (auto visited = visit(path); !visited)
            return visited.error();
        if (is_folder) {
            fs::directory_iterator below(path, error);
            if (!error)
                open_folders.push_back(std::move(below));
        }
    }
    return scans;
}

} // namespace twk
