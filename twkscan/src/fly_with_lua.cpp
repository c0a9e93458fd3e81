// Walking the FlyWithLua scripts folder: every depth, links not followed, unreadable parts skipped.
#include "twkscan/src/fly_with_lua.h"

#include "kolv/src/os/folder_list.h"
#include "kolv/src/xplog.h"
#include "twkscan/src/file.h"

#include <utility>

namespace twk {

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
    // Each folder being listed, with the next of its entries to visit.
    std::vector<std::pair<std::vector<kolv::FolderEntry>, std::size_t>> open_folders;
    if (auto top = kolv::list_folder(folder))
        open_folders.emplace_back(std::move(top->entries), 0);
    while (!open_folders.empty()) {
        auto& [entries, next] = open_folders.back();
        if (next == entries.size()) {
            open_folders.pop_back();
            continue;
        }
        const fs::path path = entries[next].path;
        const bool is_folder = entries[next].kind == kolv::EntryKind::folder && !entries[next].link;
        ++next;
        if (auto visited = visit(path); !visited)
            return visited.error();
        if (is_folder) {
            if (auto below = kolv::list_folder(path))
                open_folders.emplace_back(std::move(below->entries), 0);
        }
    }
    return scans;
}

} // namespace twk
