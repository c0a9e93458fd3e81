// The macOS file watcher: kqueue on each watched file and on its folder, read on its own thread.
// A file's descriptor follows its inode, so the folder's changes tell when the name is replaced,
// removed or created again.
#ifdef __APPLE__

#include "kolv/src/os/file_watcher_backend.h"
#include "kolv/src/xplog.h"

#include <fcntl.h>
#include <sys/event.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <list>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace kolv {

namespace {

// Follows files through kqueue by holding an open descriptor for each watched name that exists and
// one for each folder. file_changed reports what happens to an inode and lets go of it once it was
// removed or renamed; folder_changed compares a name with the remembered inode and opens what
// stands there now. entries_ and folder_fds_ are shared by watch() and the watcher's thread under
// mutex_. The destructor triggers the wake event and joins the thread before it closes any
// descriptor.
std::string errno_text(int err) {
    return std::generic_category().message(err);
}

// Idents are separate for each filter, so 0 does not clash with a file descriptor 0 registered
// under EVFILT_VNODE.
constexpr std::uintptr_t WAKE_IDENT = 0;

// One location of a watched file: the descriptor of the inode now at that name, if any.
struct Entry {
    detail::WatchLocation location;
    std::filesystem::path file;
    int fd = -1;
    // Inode numbers repeat across devices, so both are compared. They count only while fd is open,
    // as close_entry resets fd alone.
    ino_t inode = 0;
    dev_t device = 0;
};

class KqueueWatcher final : public detail::FolderWatcher {
public:
    KqueueWatcher(int kq, Sender<FileEvent> events, std::chrono::milliseconds debounce) : kq_(kq) {
        struct kevent wake;
        EV_SET(&wake, WAKE_IDENT, EVFILT_USER, EV_ADD | EV_CLEAR, 0, 0, nullptr);
        // Registered before the thread starts, because the destructor's trigger needs it; without
        // it the join would wait forever.
        if (::kevent(kq_, &wake, 1, nullptr, 0, nullptr) < 0)
            throw std::system_error(errno, std::generic_category());
        thread_ = std::thread([this, events = std::move(events), debounce]() mutable {
            detail::run_watcher_thread(std::move(events), debounce,
                                       [this](FileEventDebouncer& d) { return wait_and_read(d); });
        });
    }

    ~KqueueWatcher() override {
        struct kevent wake;
        EV_SET(&wake, WAKE_IDENT, EVFILT_USER, 0, NOTE_TRIGGER, 0, nullptr);
        ::kevent(kq_, &wake, 1, nullptr, 0, nullptr);
        thread_.join();
        for (Entry& entry : entries_)
            if (entry.fd >= 0)
                ::close(entry.fd);
        for (const auto& [path, fd] : folder_fds_)
            ::close(fd);
        ::close(kq_);
    }

    KqueueWatcher(const KqueueWatcher&) = delete;
    KqueueWatcher& operator=(const KqueueWatcher&) = delete;

private:
    Result<std::filesystem::path> watch_location(const detail::WatchLocation& location,
                                                 const std::filesystem::path& file) override {
        // The folder comes first, so that a file created or replaced just after open_entry looked
        // is still noticed through the folder.
        if (auto folder = watch_folder(location.folder); !folder)
            return folder.error();
        Entry& entry = entries_.emplace_back();
        entry.location = location;
        entry.file = file;
        if (auto opened = open_entry(entry); !opened) {
            // Under the lock the last entry is still the one just added. The folder's descriptor
            // stays open for later watches.
            entries_.pop_back();
            return opened.error();
        }
        return location.folder;
    }

    Result<void> watch_folder(const std::filesystem::path& folder) {
        if (folder_fds_.count(folder))
            return {};
        const int fd = ::open(folder.c_str(), O_EVTONLY | O_CLOEXEC);
        if (fd < 0)
            return make_error(errno_text(errno));
        struct kevent change;
        // NOTE_WRITE on a folder fires when a name in it is added, removed or renamed. EV_CLEAR
        // resets the state once it is delivered; otherwise kevent would keep returning the same
        // change.
        EV_SET(&change, static_cast<std::uintptr_t>(fd), EVFILT_VNODE, EV_ADD | EV_CLEAR,
               NOTE_WRITE | NOTE_DELETE | NOTE_RENAME | NOTE_REVOKE, 0, nullptr);
        if (::kevent(kq_, &change, 1, nullptr, 0, nullptr) < 0) {
            const int err = errno;
            ::close(fd);
            return make_error(errno_text(err));
        }
        folder_fds_[folder] = fd;
        return {};
    }

    // Opens whatever is now at the entry's name and registers it; an absent name is no error.
    Result<void> open_entry(Entry& entry) {
        const std::filesystem::path path = entry.location.folder / entry.location.name;
        const int fd = ::open(path.c_str(), O_EVTONLY | O_CLOEXEC);
        // With no file there, fd stays -1 and folder_changed opens the entry once the name
        // appears.
        if (fd < 0)
            return errno == ENOENT ? Result<void>() : make_error(errno_text(errno));
        struct stat st {};
        struct kevent change;
        EV_SET(&change, static_cast<std::uintptr_t>(fd), EVFILT_VNODE, EV_ADD | EV_CLEAR,
               NOTE_WRITE | NOTE_EXTEND | NOTE_ATTRIB | NOTE_DELETE | NOTE_RENAME | NOTE_REVOKE, 0,
               nullptr);
        // Asking the descriptor rather than the path makes the remembered inode the one being
        // watched, even if the name is replaced meanwhile.
        if (::fstat(fd, &st) != 0 || ::kevent(kq_, &change, 1, nullptr, 0, nullptr) < 0) {
            const int err = errno;
            ::close(fd);
            return make_error(errno_text(err));
        }
        entry.fd = fd;
        entry.inode = st.st_ino;
        entry.device = st.st_dev;
        return {};
    }

    void close_entry(Entry& entry) {
        if (entry.fd >= 0)
            ::close(entry.fd); // closing removes its kqueue registration
        entry.fd = -1;
    }

    bool wait_and_read(FileEventDebouncer& debouncer) {
        timespec timeout{};
        const timespec* wait = nullptr;
        if (const auto left = detail::time_until_due(debouncer)) {
            // 1500 ms becomes 1 s and 500,000,000 ns. Without a pending burst, wait stays null and
            // kevent blocks until something happens.
            timeout.tv_sec = static_cast<time_t>(left->count() / 1000);
            timeout.tv_nsec = static_cast<long>(left->count() % 1000) * 1'000'000L;
            wait = &timeout;
        }
        std::array<struct kevent, 64> got;
        const int n = ::kevent(kq_, nullptr, 0, got.data(), static_cast<int>(got.size()), wait);
        if (n < 0) {
            if (errno == EINTR)
                return true;
            TWK_ERROR("File watcher stopped: ", errno_text(errno));
            return false;
        }
        const auto now = FileEventDebouncer::Clock::now();
        std::lock_guard lock(mutex_);
        for (int i = 0; i < n; ++i) {
            const struct kevent& ev = got[static_cast<std::size_t>(i)];
            if (ev.filter == EVFILT_USER)
                return false;
            const int fd = static_cast<int>(ev.ident);
            // File and folder descriptors are open at the same time, so their numbers differ: one
            // that no entry claims is looked up among the folders.
            if (!file_changed(fd, ev.fflags, debouncer, now))
                folder_changed(fd, debouncer, now);
        }
        return true;
    }

    bool file_changed(int fd, unsigned flags, FileEventDebouncer& debouncer,
                      FileEventDebouncer::Clock::time_point now) {
        for (Entry& entry : entries_) {
            if (entry.fd != fd)
                continue;
            // Several flags can arrive together and the gravest wins: NOTE_WRITE with NOTE_DELETE
            // is a removal. NOTE_ATTRIB alone is a metadata change.
            FileEventKind kind = FileEventKind::Modify;
            if (flags & (NOTE_DELETE | NOTE_REVOKE))
                kind = FileEventKind::Remove;
            else if (flags & NOTE_RENAME)
                kind = FileEventKind::Rename;
            else if (!(flags & (NOTE_WRITE | NOTE_EXTEND)))
                kind = FileEventKind::Metadata;
            // The descriptor would go on reporting the old inode under this file's name. With fd
            // at -1, folder_changed takes a file found at the name as new.
            if (kind == FileEventKind::Remove || kind == FileEventKind::Rename)
                close_entry(entry);
            debouncer.add(entry.file, FileEvent{kind, {entry.file}}, now);
            return true;
        }
        return false;
    }

    // Something in the folder was added, removed or renamed: see whether a watched name now
    // stands for another inode, or for none.
    void folder_changed(int fd, FileEventDebouncer& debouncer,
                        FileEventDebouncer::Clock::time_point now) {
        for (const auto& [folder, folder_fd] : folder_fds_) {
            if (folder_fd != fd)
                continue;
            for (Entry& entry : entries_) {
                if (entry.location.folder != folder)
                    continue;
                struct stat st {};
                const std::filesystem::path path = entry.location.folder / entry.location.name;
                // stat follows links as open does, so a symbolic link that is pointed elsewhere
                // shows up as another inode.
                const bool exists = ::stat(path.c_str(), &st) == 0;
                const bool same = exists && entry.fd >= 0 && st.st_ino == entry.inode &&
                                  st.st_dev == entry.device;
                if (same)
                    continue;
                close_entry(entry);
                // After b.tmp is renamed over b.xpl, the name has a new inode, which is opened and
                // reported as a creation. A name that is gone is closed without an event here.
                if (exists && open_entry(entry))
                    debouncer.add(entry.file, FileEvent{FileEventKind::Create, {entry.file}}, now);
            }
            return;
        }
    }

    const int kq_;
    // A list, so that entries stay in place while others are added.
    std::list<Entry> entries_;
    std::map<std::filesystem::path, int> folder_fds_;
    std::thread thread_;
};

} // namespace

Result<std::unique_ptr<FileWatcher>> make_file_watcher(Sender<FileEvent> events,
                                                       std::chrono::milliseconds debounce) {
    const int kq = ::kqueue();
    if (kq < 0)
        return make_error(errno_text(errno));
    // When the wake event cannot be registered or the thread cannot start, the constructor throws
    // and the destructor does not run, so kq is closed here.
    try {
        return std::unique_ptr<FileWatcher>(
            std::make_unique<KqueueWatcher>(kq, std::move(events), debounce));
    } catch (const std::exception& e) {
        ::close(kq);
        return make_error(e.what());
    }
}

} // namespace kolv

#endif
