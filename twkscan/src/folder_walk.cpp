// The folder walk shared by the plug-in and aircraft scans.
#include "twkscan/src/folder_walk.h"

#include <set>
#include <vector>

namespace twk {

// Lists folders from a stack and hands what it finds to the callbacks in walk, which may be left
// unset. A folder is checked against the set of walked ones when it is taken off the stack, so one
// pushed twice through links is listed once and then reported to again.
void walk_folder(const std::filesystem::path& root, const FolderWalk& walk) {
    namespace fs = std::filesystem;
    std::set<fs::path> walked;
    std::vector<fs::path> stack{root};
    while (!stack.empty()) {
        const fs::path current = std::move(stack.back());
        stack.pop_back();
        std::error_code error;
        // The canonical path gives a folder and the links to it one key.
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
        for (; entries != fs::directory_iterator(); entries.increment(error)) {
            const fs::directory_entry& entry = *entries;
            // Kept apart from error, which must still hold the result of the last increment after
            // the loop.
            std::error_code status_error;
            const fs::file_status status = entry.status(status_error);
            if (fs::is_directory(status)) {
                if (!walk.enter || walk.enter(entry.path()))
                    stack.push_back(entry.path());
            } else if (fs::is_regular_file(status) && walk.file) {
                walk.file(entry.path(), current);
            }
        }
        if (error && walk.failed)
            walk.failed(current, error, false);
    }
}

} // namespace twk
