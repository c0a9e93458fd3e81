// The folder walk shared by the plug-in and aircraft scans.
#include "twkscan/src/folder_walk.h"

#include "kolv/src/os/folder_list.h"
#include "kolv/src/xplog.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace twk {

// Works from an explicit stack instead of recursion. A folder's files are reported while its
// listing is read, before any of its subfolders is opened; subfolders a then b are pushed in that
// order, so b is walked first.
void walk_folder(const std::filesystem::path& root, const FolderWalk& walk) {
    namespace fs = std::filesystem;
    std::set<fs::path> walked;
    // Each folder still to list, with its depth below the root.
    std::vector<std::pair<fs::path, std::size_t>> stack{{root, 0}};
    std::size_t entries_seen = 0;
    std::size_t too_deep = 0;
    std::optional<fs::path> first_too_deep;
    while (!stack.empty() && entries_seen < MAX_WALK_ENTRIES && !walk.stop.stop_requested()) {
        // Moved into locals first, because pop_back destroys the element and later pushes may
        // reallocate the stack.
        const auto [current, depth] = std::move(stack.back());
        stack.pop_back();
        std::error_code error;
        // Resolving links gives one key to a folder reached by several paths, which is what ends
        // link cycles. If that fails, the tidied path stands in and listing is still tried.
        fs::path key = fs::canonical(current, error);
        if (error)
            key = current.lexically_normal();
        if (!walked.insert(std::move(key)).second) {
            if (walk.again)
                walk.again(current);
            continue;
        }
        // The allowance spans the whole walk: after 150,000 entries, this listing is given 50,000.
        auto listing = kolv::list_folder(current, MAX_WALK_ENTRIES - entries_seen);
        if (!listing) {
            if (walk.failed)
                walk.failed(current, listing.error_text(), true);
            continue;
        }
        for (const kolv::FolderEntry& entry : listing->entries) {
            // Leaves only this loop; the outer condition then ends the walk.
            if (walk.stop.stop_requested())
                break;
            ++entries_seen;
            if (entry.kind == kolv::EntryKind::folder) {
                if (walk.enter && !walk.enter(entry.path))
                    continue;
                // The root has depth 0, so a folder at 64 is listed but its subfolders, at 65, are
                // only counted.
                if (depth + 1 > MAX_WALK_DEPTH) {
                    if (too_deep++ == 0)
                        first_too_deep = entry.path;
                    continue;
                }
                stack.emplace_back(entry.path, depth + 1);
            } else if (entry.kind == kolv::EntryKind::file && walk.file) {
                walk.file(entry.path, current);
            }
        }
        // The entries obtained before the break have already been handled, hence false here and
        // true when nothing could be listed.
        if (!listing->broke_off.empty() && walk.failed)
            walk.failed(current, listing->broke_off, false);
    }
    if (too_deep != 0)
        TWK_WARN("Not scanning ", too_deep, " folders more than ", MAX_WALK_DEPTH,
                 " folders deep in ", root, ", the first ", *first_too_deep);
    if (entries_seen == MAX_WALK_ENTRIES && !walk.stop.stop_requested())
        TWK_WARN("Stopped scanning ", root, " after ", MAX_WALK_ENTRIES, " files and folders");
}

} // namespace twk
