// What the platform watchers share: where a file can change, and which watched file a change in
// a watched folder belongs to.
#pragma once

#include "kolv/src/os/file_watcher.h"

#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kolv::detail {

// A folder and a name in it whose changes concern a watched file.
struct WatchLocation {
    std::filesystem::path folder;
    std::filesystem::path name;
};

// The file to report (absolute, as the caller named it) and where it can change: its own folder
// and, when it is a symbolic link, its target's, so that a rebuilt target is seen too. Watching
// a folder rather than the file itself keeps a file that is replaced (written elsewhere and
// renamed over it, or removed and written again) watched.
struct WatchTarget {
    std::filesystem::path file;
    std::vector<WatchLocation> locations;
};
Result<WatchTarget> resolve_watch_target(const std::filesystem::path& file);

// The watched names in each watched folder, and the file each stands for. Not thread-safe.
class WatchedNames {
public:
    // Records the location; true when its folder was not watched before.
    bool add(const WatchLocation& location, const std::filesystem::path& file);
    std::optional<std::filesystem::path> file_for(const std::filesystem::path& folder,
                                                  const std::filesystem::path& name) const;
    bool contains(const std::filesystem::path& file) const;
    // The folder is no longer watchable (removed or moved away).
    void forget_folder(const std::filesystem::path& folder);

private:
    std::map<std::filesystem::path, std::map<std::filesystem::path, std::filesystem::path>> folders_;
};

// One change in a watched folder as an event of the watched file it concerns, with that file;
// nothing when the name is not watched. For a rename seen from both sides, `name` is the old
// name and `new_name` the new one, and either may be the watched one.
std::optional<std::pair<std::filesystem::path, FileEvent>>
folder_change(const WatchedNames& names, const std::filesystem::path& folder, FileEventKind kind,
              const std::filesystem::path& name,
              const std::optional<std::filesystem::path>& new_name = std::nullopt);

} // namespace kolv::detail
