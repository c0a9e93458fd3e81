// Files opened by path into descriptors on every platform: wide paths and no inheritance on
// Windows, close-on-exec elsewhere.
#pragma once

#include <fcntl.h>

#include <filesystem>

#ifdef _WIN32
#include <io.h>
#endif

namespace xphost {

// The descriptor, or -1. `flags` are the O_ flags of open(2) both platforms have.
inline int open_descriptor(const std::filesystem::path& file, int flags, int mode = 0) {
#ifdef _WIN32
    return ::_wopen(file.c_str(), flags | _O_BINARY | _O_NOINHERIT, mode);
#else
    return ::open(file.c_str(), flags | O_CLOEXEC, mode);
#endif
}

// For reading without waiting: a FIFO in a file's place must not hang the host (Windows has none).
inline int open_descriptor_without_waiting(const std::filesystem::path& file) {
#ifdef _WIN32
    return open_descriptor(file, O_RDONLY);
#else
    return open_descriptor(file, O_RDONLY | O_NONBLOCK);
#endif
}

} // namespace xphost
