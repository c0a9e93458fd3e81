// What the platform watchers share: where a file can change, and which watched file a change in
// a watched folder belongs to.
#pragma once

#include "kolv/src/os/file_watcher.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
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
    void add(const WatchLocation& location, const std::filesystem::path& file);
    bool has_folder(const std::filesystem::path& folder) const { return folders_.count(folder); }
    std::optional<std::filesystem::path> file_for(const std::filesystem::path& folder,
                                                  const std::filesystem::path& name) const;
    bool contains(const std::filesystem::path& file) const;
    // The folder is no longer watchable (removed or moved away).
    void forget_folder(const std::filesystem::path& folder);

private:
    std::map<std::filesystem::path, std::map<std::filesystem::path, std::filesystem::path>>
        folders_;
};

// A watcher over folders: resolving the file, the lock and the watched names are shared; each
// backend only starts watching a location.
class FolderWatcher : public FileWatcher {
public:
    Result<void> watch(const std::filesystem::path& file) final;

protected:
    // Called under the lock for each location of a file not watched yet; returns the folder
    // under which its name is to be recorded.
    virtual Result<std::filesystem::path> watch_location(const WatchLocation& location,
                                                         const std::filesystem::path& file) = 0;

    // Guards the backend's state shared by watch() and the backend's thread.
    std::mutex mutex_;
    WatchedNames names_;
};

// One change in a watched folder as an event of the watched file it concerns, with that file;
// nothing when the name is not watched. For a rename seen from both sides, `name` is the old
// name and `new_name` the new one, and either may be the watched one.
std::optional<std::pair<std::filesystem::path, FileEvent>>
folder_change(const WatchedNames& names, const std::filesystem::path& folder, FileEventKind kind,
              const std::filesystem::path& name,
              const std::optional<std::filesystem::path>& new_name = std::nullopt);

// How long a backend's thread may sleep before the next burst is due; nothing when none waits.
std::optional<std::chrono::milliseconds> time_until_due(const FileEventDebouncer& debouncer);

// A backend thread's body. `wait_and_read` waits for folder changes (adding them to the
// debouncer) or the next deadline, and returns false when the watcher is to stop; the events
// that are due are sent in between. The thread owns the sending end, so the queue disconnects
// whenever the thread ends, for whatever reason.
void run_watcher_thread(Sender<FileEvent> events, std::chrono::milliseconds debounce,
                        const std::function<bool(FileEventDebouncer&)>& wait_and_read);

} // namespace kolv::detail
