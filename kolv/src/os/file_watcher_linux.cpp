// The Linux file watcher: inotify on the folders of the watched files, read on its own thread.
#ifdef __linux__

#include "kolv/src/os/file_watcher_backend.h"
#include "kolv/src/xplog.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace kolv {

namespace {

// Turns inotify events on folders into debounced events of single watched files. make_file_watcher
// opens a notification and a wake descriptor and hands both to InotifyWatcher, whose thread
// alternates between sleeping in poll and decoding a batch of events into the debouncer. Callers
// of watch() add to folders_ while the thread looks entries up and drops them, both under mutex_.
// The paths in folders_ are the keys into names_, so the two have to change together.
std::string errno_text(int err) {
    return std::generic_category().message(err);
}

// IN_ONLYDIR makes the add fail for a path that is not a folder, and IN_EXCL_UNLINK ends events
// for a file once it is unlinked, even while someone still has it open. Both halves of a move are
// asked for, since read_events pairs them.
constexpr std::uint32_t FOLDER_MASK = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB |
                                      IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                      IN_MOVE_SELF | IN_EXCL_UNLINK | IN_ONLYDIR;

class InotifyWatcher final : public detail::FolderWatcher {
public:
    // The thread starts in the body, when the base and the members it uses are built. The sender
    // is moved into the lambda, and mutable lets it be moved on from there, so the watcher keeps
    // no copy that would hold the queue connected.
    InotifyWatcher(int inotify_fd, int wake_fd, Sender<FileEvent> events,
                   std::chrono::milliseconds debounce)
        : inotify_fd_(inotify_fd), wake_fd_(wake_fd) {
        thread_ = std::thread([this, events = std::move(events), debounce]() mutable {
            detail::run_watcher_thread(std::move(events), debounce,
                                       [this](FileEventDebouncer& d) { return wait_and_read(d); });
        });
    }

    ~InotifyWatcher() override {
        // An eventfd takes eight bytes at a time; a counter above zero makes it readable, which
        // ends the poll even when it sleeps without a timeout.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
        // Joined before the closes and before the members go, as the thread uses both descriptors
        // and folders_ until it returns.
        thread_.join();
        ::close(inotify_fd_);
        ::close(wake_fd_);
    }

    InotifyWatcher(const InotifyWatcher&) = delete;
    InotifyWatcher& operator=(const InotifyWatcher&) = delete;

private:
    Result<std::filesystem::path> watch_location(const detail::WatchLocation& location,
                                                 const std::filesystem::path&) override {
        const int wd = ::inotify_add_watch(inotify_fd_, location.folder.c_str(), FOLDER_MASK);
        if (wd < 0)
            return make_error(errno_text(errno));
        // Two spellings of one folder share a watch; names are kept under the first.
        return folders_.try_emplace(wd, location.folder).first->second;
    }

    // Waits for folder events or the next deadline; false when the watcher is to stop.
    bool wait_and_read(FileEventDebouncer& debouncer) {
        // With no burst waiting the timeout is -1, a sleep until a descriptor is ready. With 1500
        // ms left, poll returns 0 after that time, and the final true lets the caller send what is
        // due.
        const auto left = detail::time_until_due(debouncer);
        const int timeout_ms = left ? static_cast<int>(left->count()) : -1;
        std::array<pollfd, 2> fds{{{inotify_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}}};
        const int ready = ::poll(fds.data(), fds.size(), timeout_ms);
        if (ready < 0) {
            if (errno == EINTR)
                return true;
            TWK_ERROR("File watcher stopped: ", errno_text(errno));
            return false;
        }
        if (fds[1].revents != 0)
            return false;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            TWK_ERROR("File watcher stopped: its notification queue failed");
            return false;
        }
        if (fds[0].revents & POLLIN)
            return read_events(debouncer);
        return true;
    }

    bool read_events(FileEventDebouncer& debouncer) {
        alignas(inotify_event) std::array<char, std::size_t{64} << 10> buffer;
        const ssize_t n = ::read(inotify_fd_, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                return true;
            TWK_ERROR("File watcher stopped: ", errno_text(errno));
            return false;
        }
        const auto now = FileEventDebouncer::Clock::now();
        // Taken only after poll and read are done, so a sleeping thread does not hold up watch().
        std::lock_guard lock(mutex_);
        // A move out of a folder is followed, in the same read, by its arrival when it stays
        // within watched folders; the two halves share a cookie.
        const inotify_event* moved_from = nullptr;
        // Reports a held departure that found no partner as a rename of the old name alone. It
        // runs before the next unrelated event, which keeps the order, and after the loop, since
        // moved_from points into this call's buffer.
        const auto flush_moved_from = [&] {
            if (moved_from != nullptr)
                add_change(debouncer, now, *moved_from, FileEventKind::Rename);
            moved_from = nullptr;
        };
        // Events vary in length: a header, then len bytes of padded name. With a 16-byte header
        // and a len of 16, the next event starts 32 bytes on. A read returns whole events, so
        // checking that a header fits is enough.
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            if ((ev->mask & IN_MOVED_TO) && moved_from != nullptr &&
                moved_from->cookie == ev->cookie) {
                add_rename(debouncer, now, *moved_from, *ev);
                moved_from = nullptr;
                continue;
            }
            flush_moved_from();
            if (ev->mask & IN_Q_OVERFLOW)
                TWK_WARN("File watcher: too many changes at once, some were not seen");
            else if (ev->mask & IN_MOVED_FROM)
                moved_from = ev;
            else if (ev->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))
                drop_folder(ev->wd);
            else if (ev->mask & IN_CREATE)
                add_change(debouncer, now, *ev, FileEventKind::Create);
            else if (ev->mask & (IN_MODIFY | IN_CLOSE_WRITE))
                add_change(debouncer, now, *ev, FileEventKind::Modify);
            else if (ev->mask & IN_ATTRIB)
                add_change(debouncer, now, *ev, FileEventKind::Metadata);
            else if (ev->mask & IN_DELETE)
                add_change(debouncer, now, *ev, FileEventKind::Remove);
            else if (ev->mask & IN_MOVED_TO)
                add_change(debouncer, now, *ev, FileEventKind::Rename);
        }
        flush_moved_from();
        return true;
    }

    static std::filesystem::path event_name(const inotify_event& ev) {
        return ev.len > 0 ? std::filesystem::path(ev.name) : std::filesystem::path();
    }

    void add_change(FileEventDebouncer& debouncer, FileEventDebouncer::Clock::time_point now,
                    const inotify_event& ev, FileEventKind kind) {
        const auto folder = folders_.find(ev.wd);
        // A len of 0 means the event is about the folder itself, and an unknown wd that its folder
        // was dropped before; neither names a watched file.
        if (folder == folders_.end() || ev.len == 0)
            return;
        if (auto change = detail::folder_change(names_, folder->second, kind, event_name(ev)))
            debouncer.add(change->first, std::move(change->second), now);
    }

    void add_rename(FileEventDebouncer& debouncer, FileEventDebouncer::Clock::time_point now,
                    const inotify_event& from, const inotify_event& to) {
        const auto from_folder = folders_.find(from.wd);
        const auto to_folder = folders_.find(to.wd);
        if (from_folder == folders_.end() || to_folder == folders_.end())
            return;
        if (from.wd != to.wd) {
            // Between two watched folders: each side on its own.
            add_change(debouncer, now, from, FileEventKind::Rename);
            add_change(debouncer, now, to, FileEventKind::Rename);
            return;
        }
        if (auto change = detail::folder_change(names_, from_folder->second, FileEventKind::Rename,
                                                event_name(from), event_name(to)))
            debouncer.add(change->first, std::move(change->second), now);
    }

    // Its folder is gone; the files in it can no longer be watched.
    void drop_folder(int wd) {
        // A deleted folder gives both IN_DELETE_SELF and IN_IGNORED, so the second call for the
        // same wd finds nothing and returns.
        const auto folder = folders_.find(wd);
        if (folder == folders_.end())
            return;
        // The names go first, because folder->second is their key and dies with the erase.
        names_.forget_folder(folder->second);
        folders_.erase(folder);
    }

    const int inotify_fd_;
    const int wake_fd_;
    std::map<int, std::filesystem::path> folders_;
    std::thread thread_;
};

} // namespace

Result<std::unique_ptr<FileWatcher>> make_file_watcher(Sender<FileEvent> events,
                                                       std::chrono::milliseconds debounce) {
    const int inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_fd < 0)
        return make_error(errno_text(errno));
    const int wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd < 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        ::close(inotify_fd);
        return make_error(errno_text(err));
    }
    // A constructor that throws runs no destructor, so closing the descriptors in the handler does
    // not close them twice.
    try {
        return std::unique_ptr<FileWatcher>(
            std::make_unique<InotifyWatcher>(inotify_fd, wake_fd, std::move(events), debounce));
    } catch (const std::exception& e) {
        // The thread could not be started.
        ::close(inotify_fd);
        ::close(wake_fd);
        return make_error(e.what());
    }
}

} // namespace kolv

#endif
