// Watching single files for changes: the platform's watcher, burst coalescing, and an in-memory
// watcher for tests.
#pragma once

#include "kolv/src/util/channel.h"
#include "kolv/src/util/result.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kolv {

enum class FileEventKind { Create, Modify, Metadata, Remove, Rename };

struct FileEvent {
    FileEventKind kind = FileEventKind::Modify;
    // The file as it was given to watch; a rename also names its other side (old path first).
    std::vector<std::filesystem::path> paths;

    bool operator==(const FileEvent&) const = default;

    // The kind and the path(s), for the log: "modify /a/b.xpl", "rename /a/b.tmp -> /a/b.xpl".
    std::string description() const;
};

// How long a file must stay quiet before its burst of changes is reported as one event.
inline constexpr std::chrono::milliseconds FILE_WATCH_DEBOUNCE{2000};

class FileWatcher {
public:
    virtual ~FileWatcher() = default;
    // Watches one file, not the contents of a folder. The file must exist; it may later be
    // replaced, removed or created again and is still watched. Watching it twice changes nothing.
    virtual Result<void> watch(const std::filesystem::path& file) = 0;
};

// The platform's watcher. Events are sent from its own thread, at most one per file and burst,
// once the file has been quiet for `debounce`. Destroying the watcher (or a failure of its
// thread) drops `events`, so the receiver sees the queue disconnected.
Result<std::unique_ptr<FileWatcher>>
make_file_watcher(Sender<FileEvent> events,
                  std::chrono::milliseconds debounce = FILE_WATCH_DEBOUNCE);

// Coalesces events per file: the last event of a burst is kept, and released once no event for
// that file has arrived for the delay. Not thread-safe; time is passed in so tests need no clock.
class FileEventDebouncer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FileEventDebouncer(std::chrono::milliseconds delay) : delay_(delay) {}

    // `file` is the watched file the event belongs to.
    void add(const std::filesystem::path& file, FileEvent event, Clock::time_point now);
    // The events whose files have been quiet long enough, oldest deadline first.
    std::vector<FileEvent> take_due(Clock::time_point now);
    std::optional<Clock::time_point> next_due() const;

private:
    struct Pending {
        std::filesystem::path file;
        FileEvent event;
        Clock::time_point due;
    };
    std::chrono::milliseconds delay_;
    std::vector<Pending> pending_;
};

// The test side of an in-memory watcher; usable after the watcher has been handed away, and
// after it is gone (emitting then fails, as the queue is disconnected).
class MemoryWatchControl {
public:
    explicit MemoryWatchControl(Sender<FileEvent> events) : events_(std::move(events)) {}

    std::vector<std::filesystem::path> watched() const;
    // Makes every later watch of that file fail with the text.
    void fail_watch(const std::filesystem::path& file, std::string error_text);
    // Sends the event at once when its first path is watched; false when not watched or gone.
    bool emit(FileEvent event);

private:
    friend class MemoryFileWatcher;
    Result<void> watch(const std::filesystem::path& file);
    void disconnect();

    mutable std::mutex mutex_;
    std::optional<Sender<FileEvent>> events_;
    std::set<std::filesystem::path> watched_;
    std::map<std::filesystem::path, std::string> failures_;
};

// A watcher without a file system: watch() only records, events come from the control.
class MemoryFileWatcher final : public FileWatcher {
public:
    explicit MemoryFileWatcher(std::shared_ptr<MemoryWatchControl> control)
        : control_(std::move(control)) {}
    ~MemoryFileWatcher() override { control_->disconnect(); }
    MemoryFileWatcher(const MemoryFileWatcher&) = delete;
    MemoryFileWatcher& operator=(const MemoryFileWatcher&) = delete;

    Result<void> watch(const std::filesystem::path& file) override { return control_->watch(file); }

private:
    std::shared_ptr<MemoryWatchControl> control_;
};

struct MemoryWatcherPair {
    std::unique_ptr<FileWatcher> watcher;
    std::shared_ptr<MemoryWatchControl> control;
};
MemoryWatcherPair make_memory_file_watcher(Sender<FileEvent> events);

} // namespace kolv
