// The parts of file watching every platform shares: event texts, coalescing, folder bookkeeping
// and the in-memory watcher.
#include "kolv/src/os/file_watcher.h"

#include "kolv/src/os/file_watcher_backend.h"
#include "kolv/src/xplog.h"

#include <algorithm>

namespace kolv {

namespace {

// Turns changes seen in folders into debounced events about watched files. FolderWatcher resolves
// a file to the folder and name pairs it can be reached by and records them in WatchedNames, where
// folder_change looks names up to build a FileEvent. run_watcher_thread collects events in a
// FileEventDebouncer and sends those whose deadline has passed. MemoryWatchControl does without
// the file system and the debouncer: under its mutex, emit sends an event directly if its first
// path was accepted by watch.
const char* kind_name(FileEventKind kind) {
    switch (kind) {
    case FileEventKind::Create:
        return "create";
    case FileEventKind::Modify:
        return "modify";
    case FileEventKind::Metadata:
        return "metadata";
    case FileEventKind::Remove:
        return "remove";
    case FileEventKind::Rename:
        return "rename";
    }
    return "change";
}

} // namespace

// Reads like "rename a.txt -> b.txt"; an event without paths gives the kind alone.
std::string FileEvent::description() const {
    std::string text = kind_name(kind);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        text += i == 0 ? " " : " -> ";
        text += utf8_from_path(paths[i]);
    }
    return text;
}

// Keeps one pending event per file: a newer one replaces the older and restarts the delay. With a
// delay of 100 ms, events at 0 and 60 ms come out as one, the second, due at 160 ms. A file that
// keeps changing faster than the delay therefore stays pending until it is quiet.
void FileEventDebouncer::add(const std::filesystem::path& file, FileEvent event,
                             Clock::time_point now) {
    const auto same_file = [&](const Pending& p) { return p.file == file; };
    if (auto it = std::find_if(pending_.begin(), pending_.end(), same_file); it != pending_.end()) {
        it->event = std::move(event);
        it->due = now + delay_;
        return;
    }
    pending_.push_back(Pending{file, std::move(event), now + delay_});
}

std::vector<FileEvent> FileEventDebouncer::take_due(Clock::time_point now) {
    // A deadline equal to now already counts as due.
    const auto not_due = [&](const Pending& p) { return p.due > now; };
    // Due entries go to the back, ordered by deadline; the others keep their order in front.
    auto first_due = std::stable_partition(pending_.begin(), pending_.end(), not_due);
    // Being stable, the sort leaves events with equal deadlines in the order they had in pending_.
    std::stable_sort(first_due, pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    std::vector<FileEvent> due;
    for (auto it = first_due; it != pending_.end(); ++it)
        due.push_back(std::move(it->event));
    pending_.erase(first_due, pending_.end());
    return due;
}

std::optional<FileEventDebouncer::Clock::time_point> FileEventDebouncer::next_due() const {
    if (pending_.empty())
        return std::nullopt;
    // A scan is needed because add moves deadlines back in place, so pending_ is not ordered by
    // them.
    return std::min_element(pending_.begin(), pending_.end(),
                            [](const Pending& a, const Pending& b) { return a.due < b.due; })
        ->due;
}

std::vector<std::filesystem::path> MemoryWatchControl::watched() const {
    std::lock_guard lock(mutex_);
    return {watched_.begin(), watched_.end()};
}

// The failure is not used up by one attempt, and it does not remove a file that is already
// watched.
void MemoryWatchControl::fail_watch(const std::filesystem::path& file, std::string error_text) {
    std::lock_guard lock(mutex_);
    failures_[file] = std::move(error_text);
}

// Only the first path is checked, so a rename counts by its old name. The result is also false
// after disconnect or when the send fails.
bool MemoryWatchControl::emit(FileEvent event) {
    std::lock_guard lock(mutex_);
    if (!events_ || event.paths.empty() || !watched_.count(event.paths.front()))
        return false;
    return events_->send(std::move(event)).ok();
}

Result<void> MemoryWatchControl::watch(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    if (auto it = failures_.find(file); it != failures_.end())
        return make_error(it->second);
    watched_.insert(file);
    return {};
}

// Drops the sender but keeps the watched set, so watch still succeeds while emit returns false.
void MemoryWatchControl::disconnect() {
    std::lock_guard lock(mutex_);
    events_.reset();
}

// The watcher and the caller share one control, which therefore lives as long as either of them
// holds it.
MemoryWatcherPair make_memory_file_watcher(Sender<FileEvent> events) {
    auto control = std::make_shared<MemoryWatchControl>(std::move(events));
    return {std::make_unique<MemoryFileWatcher>(control), control};
}

namespace detail {

Result<WatchTarget> resolve_watch_target(const std::filesystem::path& file) {
    std::error_code ec;
    WatchTarget target;
    // Normalizing works on the text alone: "/a/./b/../c.txt" becomes "/a/c.txt" without following
    // links. This form identifies the file from here on.
    target.file = std::filesystem::absolute(file, ec).lexically_normal();
    if (ec)
        return make_error(ec.message());
    // The file must exist now (through its link, if it is one).
    const auto status = std::filesystem::status(target.file, ec);
    if (ec)
        return make_error(ec.message());
    if (std::filesystem::is_directory(status))
        return make_error("is a folder, not a file");
    if (!target.file.has_filename())
        return make_error("has no file name");
    target.locations.push_back({target.file.parent_path(), target.file.filename()});
    // Links are resolved in parent folders too. If /a/cfg links to /b/real, the locations are {/a,
    // cfg} and {/b, real}, so changes on either side can be matched. If resolving fails, the first
    // location alone is used.
    const std::filesystem::path real = std::filesystem::canonical(target.file, ec);
    if (!ec && real != target.file)
        target.locations.push_back({real.parent_path(), real.filename()});
    return target;
}

void WatchedNames::add(const WatchLocation& location, const std::filesystem::path& file) {
    folders_[location.folder][location.name] = file;
}

std::optional<std::filesystem::path>
WatchedNames::file_for(const std::filesystem::path& folder,
                       const std::filesystem::path& name) const {
    const auto f = folders_.find(folder);
    if (f == folders_.end())
        return std::nullopt;
    const auto n = f->second.find(name);
    if (n == f->second.end())
        return std::nullopt;
    return n->second;
}

// Compares the recorded files rather than folder and name, because a file reached through a link
// is stored under a name that is not its own.
bool WatchedNames::contains(const std::filesystem::path& file) const {
    return std::any_of(folders_.begin(), folders_.end(), [&](const auto& folder) {
        return std::any_of(folder.second.begin(), folder.second.end(),
                           [&](const auto& name) { return name.second == file; });
    });
}

// A file also recorded under another folder is still found there; otherwise contains turns false
// and watch registers it anew.
void WatchedNames::forget_folder(const std::filesystem::path& folder) {
    folders_.erase(folder);
}

Result<void> FolderWatcher::watch(const std::filesystem::path& file) {
    // Resolved before locking, so slow file system calls do not hold up other users of the mutex.
    auto target = resolve_watch_target(file);
    if (!target)
        return target.error();
    std::lock_guard lock(mutex_);
    // Watching the same file twice succeeds without registering it again.
    if (names_.contains(target->file))
        return {};
    for (const WatchLocation& location : target->locations) {
        auto folder = watch_location(location, target->file);
        if (!folder)
            return folder.error();
        // The key is the folder value returned by watch_location, not location.folder, so lookups
        // must use that same value.
        names_.add({folder.value(), location.name}, target->file);
    }
    return {};
}

std::optional<std::pair<std::filesystem::path, FileEvent>>
folder_change(const WatchedNames& names, const std::filesystem::path& folder, FileEventKind kind,
              const std::filesystem::path& name,
              const std::optional<std::filesystem::path>& new_name) {
    const std::optional<std::filesystem::path> old_file = names.file_for(folder, name);
    if (!new_name) {
        if (!old_file)
            return std::nullopt;
        return std::pair{*old_file, FileEvent{kind, {*old_file}}};
    }
    const std::optional<std::filesystem::path> new_file = names.file_for(folder, *new_name);
    if (!old_file && !new_file)
        return std::nullopt;
    // A side that is not watched is filled in from the folder: renaming /d/a.tmp over the watched
    // /d/a.txt gives both paths, filed under /d/a.txt. When both sides are watched, the old file
    // is the key.
    FileEvent event{kind,
                    {old_file.value_or(folder / name), new_file.value_or(folder / *new_name)}};
    return std::pair{old_file ? *old_file : *new_file, std::move(event)};
}

std::optional<std::chrono::milliseconds> time_until_due(const FileEventDebouncer& debouncer) {
    const auto due = debouncer.next_due();
    if (!due)
        return std::nullopt;
    // Rounded up so that a wait does not end early: 0.4 ms left becomes 1 ms, not 0, which would
    // have the caller spin. Deadlines already past give 0.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*due - FileEventDebouncer::Clock::now());
    return std::max(std::chrono::milliseconds::zero(), left);
}

void run_watcher_thread(Sender<FileEvent> events, std::chrono::milliseconds debounce,
                        const std::function<bool(FileEventDebouncer&)>& wait_and_read) {
    // An exception leaving a thread's function would end the whole process, so it is logged and
    // only the watching stops. When wait_and_read returns false the loop ends, and events still
    // pending are dropped.
    try {
        FileEventDebouncer debouncer(debounce);
        while (wait_and_read(debouncer))
            for (FileEvent& event : debouncer.take_due(FileEventDebouncer::Clock::now()))
                (void)events.send(std::move(event)); // a receiver that is gone wants nothing
    } catch (const std::exception& e) {
        TWK_ERROR("File watcher stopped: ", e.what());
    }
}

} // namespace detail

#if !defined(__linux__) && !defined(_WIN32) && !defined(__APPLE__)
Result<std::unique_ptr<FileWatcher>> make_file_watcher(Sender<FileEvent>,
                                                       std::chrono::milliseconds) {
    return make_error("file watching is not available on this platform");
}
#endif

} // namespace kolv
