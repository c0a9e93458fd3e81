// The folder walk shared by the plug-in and aircraft scans.
#include "twkscan/src/folder_walk.h"

#include "kolv/src/xplog.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace twk {

void walk_folder(const std::filesystem::path& root, const FolderWalk& walk) {
    namespace fs = std::filesystem;
    std::set<fs::path> walked;
    // Each folder still to list, with its depth below the root.
    std::vector<std::pair<fs::path, std::size_t>> stack{{root, 0}};
    std::size_t entries_seen = 0;
    std::size_t too_deep = 0;
    std::optional<fs::path> first_too_deep;
    while (!stack.empty() && entries_seen < MAX_WALK_ENTRIES && !walk.stop.stop_requested()) {
        const auto [current, depth] = std::move(stack.back());
        stack.pop_back();
        std::error_code error;
        fs::path key = fs::canonical(current, error);
        if (error)
            key = current.lexically_normal();
        if (!walked.insert(std::move(key)).second) {
            if (walk.again)
                walk.again(current);
            continue;
        }
        fs::directory_iterator entries(current, error);
        if (error) {
            if (walk.failed)
                walk.failed(current, error, true);
            continue;
        }
        for (; entries != fs::directory_iterator() && entries_seen < MAX_WALK_ENTRIES &&
               !walk.stop.stop_requested();
             entries.increment(error)) {
            ++entries_seen;
            const fs::directory_entry& entry = *entries;
            std::error_code status_error;
            const fs::file_status status = entry.status(status_error);
            if (fs::is_directory(status)) {
                if (walk.enter && !walk.enter(entry.path()))
                    continue;
                if (depth + 1 > MAX_WALK_DEPTH) {
                    if (too_deep++ == 0)
                        first_too_deep = entry.path();
                    continue;
                }
                stack.emplace_back(entry.path(), depth + 1);
            } else if (fs::is_regular_file(status) && walk.file) {
                walk.file(entry.path(), current);
            }
        }
        if (error && walk.failed)
            walk.failed(current, error, false);
    }
    if (too_deep != 0)
        TWK_WARN("Not scanning ", too_deep, " folders more than ", MAX_WALK_DEPTH,
                 " folders deep in ", root, ", the first ", *first_too_deep);
    if (entries_seen == MAX_WALK_ENTRIES && !walk.stop.stop_requested())
        TWK_WARN("Stopped scanning ", root, " after ", MAX_WALK_ENTRIES, " files and folders");
}

} // namespace twk
