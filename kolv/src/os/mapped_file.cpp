// Read-only file mapping: mmap on POSIX, MapViewOfFile on Windows.
#include "kolv/src/os/mapped_file.h"

#include <system_error>
#include <utility>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kolv {

namespace {

Error os_error(int code) {
    return make_error(std::error_code(code, std::system_category()).message());
}

} // namespace

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    release();
}

#ifdef _WIN32

namespace {

// An open regular file and its size; the handle is the caller's to close.
struct OpenFile {
    HANDLE handle;
    LARGE_INTEGER size;
};

Result<OpenFile> open_regular(const std::filesystem::path& path) {
    // Sharing everything lets writers keep the file open; Windows refuses to shrink a mapped file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return os_error(static_cast<int>(GetLastError()));
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return make_error("not a regular file");
    }
    return OpenFile{file, size};
}

} // namespace

Result<MappedFile> MappedFile::open(const std::filesystem::path& path) {
    auto opened = open_regular(path);
    if (!opened)
        return opened.error();
    HANDLE file = opened->handle;
    const LARGE_INTEGER size = opened->size;
    if (size.QuadPart == 0) {
        CloseHandle(file);
        return MappedFile(nullptr, 0);
    }
    if (static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
        CloseHandle(file);
        return make_error("file too large to map");
    }
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const DWORD mapping_error = GetLastError();
    CloseHandle(file);
    if (mapping == nullptr)
        return os_error(static_cast<int>(mapping_error));
    // The view keeps the mapping object alive, so its handle can go now.
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    const DWORD view_error = GetLastError();
    CloseHandle(mapping);
    if (view == nullptr)
        return os_error(static_cast<int>(view_error));
    return MappedFile(static_cast<const unsigned char*>(view),
                      static_cast<std::size_t>(size.QuadPart));
}

Result<bool> read_small_file(const std::filesystem::path& path, std::size_t limit,
                             std::string& buffer) {
    auto opened = open_regular(path);
    if (!opened)
        return opened.error();
    HANDLE file = opened->handle;
    const LARGE_INTEGER size = opened->size;
    if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        CloseHandle(file);
        return false;
    }
    buffer.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t got = 0;
    while (got < buffer.size()) {
        DWORD read = 0;
        if (!ReadFile(file, buffer.data() + got, static_cast<DWORD>(buffer.size() - got), &read,
                      nullptr)) {
            const DWORD error = GetLastError();
            CloseHandle(file);
            return os_error(static_cast<int>(error));
        }
        if (read == 0)
            break;
        got += read;
    }
    CloseHandle(file);
    if (got < buffer.size())
        return make_error("file shrank while being read");
    return true;
}

// Windows reads ahead on its own from the sequential reads, with no call to ask for it early.
void read_ahead(const std::filesystem::path&, std::size_t) {}

void MappedFile::release() {
    if (data_ != nullptr)
        UnmapViewOfFile(data_);
    data_ = nullptr;
    size_ = 0;
}

Result<void> MappedFile::read_guarded(void (*reader)(void*), void* context) const {
    reader(context);
    return {};
}

#else

namespace {

// An open regular file and its size; the descriptor is the caller's to close.
struct OpenFile {
    int fd;
    std::uintmax_t size;
};

Result<OpenFile> open_regular(const std::filesystem::path& path) {
    // Non-blocking, so that a FIFO with a matching name cannot stall the caller in open().
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return os_error(errno);
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        return os_error(code);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return make_error("not a regular file");
    }
    return OpenFile{fd, static_cast<std::uintmax_t>(info.st_size)};
}

// Readers walk the whole mapping, and setting up its pages at once costs less than faulting
// them in a few at a time. Not for a file that a large part of the memory would not hold: its
// first pages would be gone again by the time the reader comes to them.
int populate_flag([[maybe_unused]] std::size_t size) {
#ifdef MAP_POPULATE
    static const std::uintmax_t POPULATED_LIMIT =
        static_cast<std::uintmax_t>(sysconf(_SC_PHYS_PAGES)) *
        static_cast<std::uintmax_t>(sysconf(_SC_PAGESIZE)) / 8;
    return size <= POPULATED_LIMIT ? MAP_POPULATE : 0;
#else
    return 0;
#endif
}

} // namespace

Result<MappedFile> MappedFile::open(const std::filesystem::path& path) {
    auto opened = open_regular(path);
    if (!opened)
        return opened.error();
    const int fd = opened->fd;
    const auto size = static_cast<std::size_t>(opened->size);
    if (size == 0) {
        ::close(fd);
        return MappedFile(nullptr, 0);
    }
    void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | populate_flag(size), fd, 0);
    const int map_error = errno;
    ::close(fd);
    if (view == MAP_FAILED)
        return os_error(map_error);
    // Readers walk the bytes once from front to back.
    madvise(view, size, MADV_SEQUENTIAL);
    return MappedFile(static_cast<const unsigned char*>(view), size);
}

Result<bool> read_small_file(const std::filesystem::path& path, std::size_t limit,
                             std::string& buffer) {
    auto opened = open_regular(path);
    if (!opened)
        return opened.error();
    const int fd = opened->fd;
    if (opened->size > limit) {
        ::close(fd);
        return false;
    }
    buffer.resize(static_cast<std::size_t>(opened->size));
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t read = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            const int code = errno;
            ::close(fd);
            return os_error(code);
        }
        if (read == 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    ::close(fd);
    if (got < buffer.size())
        return make_error("file shrank while being read");
    return true;
}

void read_ahead(const std::filesystem::path& path, std::size_t bytes) {
    auto opened = open_regular(path);
    if (!opened)
        return;
    const auto length = static_cast<off_t>(std::min<std::uintmax_t>(opened->size, bytes));
#ifdef __APPLE__
    radvisory advice{};
    advice.ra_offset = 0;
    advice.ra_count = static_cast<int>(std::min<off_t>(length, INT_MAX));
    fcntl(opened->fd, F_RDADVISE, &advice);
#else
    posix_fadvise(opened->fd, 0, length, POSIX_FADV_WILLNEED);
#endif
    ::close(opened->fd);
}

void MappedFile::release() {
    if (data_ != nullptr)
        munmap(const_cast<unsigned char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

namespace {

// The one guarded read in progress. A truncated mapping raises SIGBUS when a page past the new
// end of the file is touched. The handler swaps zero pages in for the rest of the range and
// returns, so the reader simply goes on; only a jump-free recovery like this is safe for any
// reader code. Every other SIGBUS goes to whatever handler was installed before.
struct GuardedRead {
    std::uintptr_t begin;
    std::uintptr_t end;
    std::uintptr_t page_size;
    std::atomic<bool> faulted{false};
};

// One guarded read at a time, so the handler finds it through one atomic pointer.
std::mutex GUARDED_READ_MUTEX;
std::atomic<GuardedRead*> GUARDED_READ{nullptr};
struct sigaction PREVIOUS_SIGBUS_ACTION {};

void forward_sigbus(int signal, siginfo_t* info, void* ucontext) {
    const struct sigaction& previous = PREVIOUS_SIGBUS_ACTION;
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, ucontext);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    } else {
        // Default action: the signal stays pending until this handler returns, then ends the
        // process as it would have without us.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(SIGBUS, &fallback, nullptr);
        raise(SIGBUS);
    }
}

void on_sigbus(int signal, siginfo_t* info, void* ucontext) {
    GuardedRead* read = GUARDED_READ.load(std::memory_order_acquire);
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (read == nullptr || address < read->begin || address >= read->end) {
        forward_sigbus(signal, info, ucontext);
        return;
    }
    const std::uintptr_t from = address & ~(read->page_size - 1);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the page the fault named, mapped over in place
    void* zeros = mmap(reinterpret_cast<void*>(from), read->end - from, PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) {
        forward_sigbus(signal, info, ucontext);
        return;
    }
    read->faulted.store(true, std::memory_order_relaxed);
}

// The handler is installed only while a read runs, so none of ours is left behind when the
// library is unloaded.
class SigbusHandlerScope {
public:
    explicit SigbusHandlerScope(GuardedRead& read) {
        struct sigaction action {};
        action.sa_sigaction = on_sigbus;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        installed_ = sigaction(SIGBUS, &action, &PREVIOUS_SIGBUS_ACTION) == 0;
        GUARDED_READ.store(&read, std::memory_order_release);
    }
    ~SigbusHandlerScope() {
        GUARDED_READ.store(nullptr, std::memory_order_release);
        if (!installed_)
            return;
        // Someone who replaced ours in the meantime keeps theirs.
        struct sigaction current {};
        if (sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
            current.sa_sigaction == on_sigbus)
            sigaction(SIGBUS, &PREVIOUS_SIGBUS_ACTION, nullptr);
    }
    SigbusHandlerScope(const SigbusHandlerScope&) = delete;
    SigbusHandlerScope& operator=(const SigbusHandlerScope&) = delete;

private:
    bool installed_ = false;
};

} // namespace

Result<void> MappedFile::read_guarded(void (*reader)(void*), void* context) const {
    if (size_ == 0) {
        reader(context);
        return {};
    }
    std::lock_guard lock(GUARDED_READ_MUTEX);
    GuardedRead read;
    read.begin = reinterpret_cast<std::uintptr_t>(data_);
    read.end = read.begin + size_;
    read.page_size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    {
        SigbusHandlerScope handler(read);
        reader(context);
    }
    if (read.faulted.load(std::memory_order_relaxed))
        return make_error("file shrank while being read");
    return {};
}

#endif

} // namespace kolv
