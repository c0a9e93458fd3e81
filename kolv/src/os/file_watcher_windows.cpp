// The Windows file watcher: ReadDirectoryChangesW on the folders of the watched files, completed
// through one I/O completion port that its own thread waits on.
#ifdef _WIN32

#include "kolv/src/os/file_watcher_backend.h"
#include "kolv/src/xplog.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <cstddef>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>

namespace kolv {

namespace {

// Keeps an asynchronous read outstanding on the watched folders and collects finished reads
// through a completion port. watch_location opens a folder and starts its first read; the
// watcher's thread takes completions in wait_and_read, finds the Folder by its key, passes the
// records through read_changes to the debouncer and starts the next read. mutex_ guards folders_
// and names_ between the two threads. The system writes into a Folder while its read is pending,
// so the destructor joins the thread and ends those reads before the list is destroyed.
std::string last_error_text() {
    return std::system_category().message(static_cast<int>(::GetLastError()));
}

// Attribute, size and time changes all arrive as FILE_ACTION_MODIFIED, so this watcher reports
// them as Modify and sends no Metadata events.
constexpr DWORD NOTIFY_FILTER = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                FILE_NOTIFY_CHANGE_CREATION;

// One watched folder with its outstanding read; its address is the completion key, so it never
// moves while a read is pending.
struct Folder {
    std::filesystem::path path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    alignas(DWORD) std::array<std::byte, 64 * 1024> buffer{};
    // True from the start of a read until the thread has taken its completion; it tells the
    // destructor which reads to end.
    bool reading = false;
};

class Win32Watcher final : public detail::FolderWatcher {
public:
    Win32Watcher(HANDLE port, Sender<FileEvent> events, std::chrono::milliseconds debounce)
        : port_(port) {
        thread_ = std::thread([this, events = std::move(events), debounce]() mutable {
            detail::run_watcher_thread(std::move(events), debounce,
                                       [this](FileEventDebouncer& d) { return wait_and_read(d); });
        });
    }

    ~Win32Watcher() override {
        ::PostQueuedCompletionStatus(port_, 0, 0, nullptr);
        thread_.join();
        // With the thread gone, no new read can start. A read that finished but was not collected
        // still counts as reading, and its wait returns at once.
        for (Folder& folder : folders_) {
            if (folder.reading) {
                // The buffer must outlive the cancelled read.
                DWORD ignored = 0;
                ::CancelIoEx(folder.handle, &folder.overlapped);
                ::GetOverlappedResult(folder.handle, &folder.overlapped, &ignored, TRUE);
            }
            ::CloseHandle(folder.handle);
        }
        ::CloseHandle(port_);
    }

    Win32Watcher(const Win32Watcher&) = delete;
    Win32Watcher& operator=(const Win32Watcher&) = delete;

private:
    Result<std::filesystem::path> watch_location(const detail::WatchLocation& location,
                                                 const std::filesystem::path&) override {
        // A folder found in names_ already has its handle and reads. One that was forgotten is
        // opened anew, in another Folder.
        if (!names_.has_folder(location.folder)) {
            if (auto opened = open_folder(location.folder); !opened)
                return opened.error();
        }
        return location.folder;
    }

    Result<void> open_folder(const std::filesystem::path& path) {
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, and the delete
        // sharing lets others rename or remove it while it is watched.
        HANDLE handle = ::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return make_error(last_error_text());
        Folder& folder = folders_.emplace_back();
        folder.path = path;
        folder.handle = handle;
        // The handle joins the port before the first read starts, or that read's completion would
        // not reach the thread.
        if (::CreateIoCompletionPort(handle, port_, reinterpret_cast<ULONG_PTR>(&folder), 0) ==
                nullptr ||
            !start_read(folder)) {
            // Taken first, as CloseHandle may overwrite the last error.
            const std::string text = last_error_text();
            ::CloseHandle(handle);
            folders_.pop_back();
            return make_error(text);
        }
        return {};
    }

    static bool start_read(Folder& folder) {
        folder.overlapped = OVERLAPPED{};
        folder.reading =
            ::ReadDirectoryChangesW(folder.handle, folder.buffer.data(),
                                    static_cast<DWORD>(folder.buffer.size()), FALSE, NOTIFY_FILTER,
                                    nullptr, &folder.overlapped, nullptr) != 0;
        return folder.reading;
    }

    // Waits for a completed read or the next deadline; false when the watcher is to stop.
    bool wait_and_read(FileEventDebouncer& debouncer) {
        const auto left = detail::time_until_due(debouncer);
        const DWORD timeout = left ? static_cast<DWORD>(left->count()) : INFINITE;
        DWORD bytes = 0;
        ULONG_PTR key = 0;
        OVERLAPPED* overlapped = nullptr;
        const BOOL done = ::GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, timeout);
        // Without an OVERLAPPED no read has finished. A timeout goes on, so that due events are
        // sent; the destructor's packet, with key 0, ends the thread.
        if (overlapped == nullptr) {
            if (!done && ::GetLastError() == WAIT_TIMEOUT)
                return true;
            // Our own wake-up (key 0), or the port itself failed.
            return done && key != 0;
        }
        // A completion can arrive while watch() is still setting up its folder; the lock makes the
        // thread wait until that is done.
        std::lock_guard lock(mutex_);
        Folder& folder = *reinterpret_cast<Folder*>(key);
        folder.reading = false;
        // A read that succeeds with 0 bytes means that the changes did not fit the buffer and were
        // dropped.
        if (done && bytes > 0)
            read_changes(folder, bytes, debouncer);
        else if (done)
            TWK_WARN("File watcher: too many changes at once in ", folder.path,
                     ", some were not seen");
        // The records must be parsed by now, because the next read writes to the same buffer.
        // After a failed read none is started, reading stays false and the destructor has nothing
        // to cancel.
        if (!done || !start_read(folder)) {
            // The folder went away; its files can no longer be watched.
            names_.forget_folder(folder.path);
        }
        return true;
    }

    void read_changes(const Folder& folder, DWORD bytes, FileEventDebouncer& debouncer) {
        const auto now = FileEventDebouncer::Clock::now();
        std::optional<std::filesystem::path> old_name;
        const auto flush_old_name = [&] {
            if (old_name)
                add(debouncer, now, folder, FileEventKind::Rename, *old_name);
            old_name.reset();
        };
        for (DWORD offset = 0; offset + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
            const auto* info =
                reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(folder.buffer.data() + offset);
            // FileNameLength counts bytes and the name has no terminating zero: 10 bytes make the
            // 5 characters of b.xpl.
            const std::filesystem::path name(
                std::wstring(info->FileName, info->FileNameLength / sizeof(WCHAR)));
            // The records carry no cookie, so a new name is paired with the old name held from the
            // record before: b.tmp, then b.xpl, gives one rename with both.
            if (info->Action == FILE_ACTION_RENAMED_NEW_NAME && old_name) {
                if (auto change = detail::folder_change(names_, folder.path, FileEventKind::Rename,
                                                        *old_name, name))
                    debouncer.add(change->first, std::move(change->second), now);
                old_name.reset();
            } else {
                // Another kind of record means that the partner did not follow, so the old name is
                // reported alone, ahead of this change.
                flush_old_name();
                switch (info->Action) {
                case FILE_ACTION_ADDED:
                    add(debouncer, now, folder, FileEventKind::Create, name);
                    break;
                case FILE_ACTION_REMOVED:
                    add(debouncer, now, folder, FileEventKind::Remove, name);
                    break;
                case FILE_ACTION_MODIFIED:
                    add(debouncer, now, folder, FileEventKind::Modify, name);
                    break;
                case FILE_ACTION_RENAMED_OLD_NAME:
                    old_name = name;
                    break;
                // Reached only when no old name is held, so the new name is reported by itself.
                case FILE_ACTION_RENAMED_NEW_NAME:
                    add(debouncer, now, folder, FileEventKind::Rename, name);
                    break;
                default:
                    break;
                }
            }
            // The last record has offset 0; without the break the loop would read it again
            // forever.
            if (info->NextEntryOffset == 0)
                break;
            offset += info->NextEntryOffset;
        }
        flush_old_name();
    }

    void add(FileEventDebouncer& debouncer, FileEventDebouncer::Clock::time_point now,
             const Folder& folder, FileEventKind kind, const std::filesystem::path& name) {
        if (auto change = detail::folder_change(names_, folder.path, kind, name))
            debouncer.add(change->first, std::move(change->second), now);
    }

    const HANDLE port_;
    // A list, so that a folder's address (its completion key) stays fixed.
    std::list<Folder> folders_;
    std::thread thread_;
};

} // namespace

Result<std::unique_ptr<FileWatcher>> make_file_watcher(Sender<FileEvent> events,
                                                       std::chrono::milliseconds debounce) {
    HANDLE port = ::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    if (port == nullptr)
        return make_error(last_error_text());
    // If the constructor throws, the destructor does not run, so the port is closed here.
    try {
        return std::unique_ptr<FileWatcher>(
            std::make_unique<Win32Watcher>(port, std::move(events), debounce));
    } catch (const std::exception& e) {
        ::CloseHandle(port);
        return make_error(e.what());
    }
}

} // namespace kolv

#endif
