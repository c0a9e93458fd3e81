// Opening files by path.
#include "kolv/src/os/file_open.h"

#include <cstring>
#include <string>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace kolv {

File open_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    // Widens char by char, which is enough because mode strings are plain ASCII.
    const std::wstring wide_mode(mode, mode + std::strlen(mode));
    return File(_wfopen(path.c_str(), wide_mode.c_str()));
#else
    return File(std::fopen(path.c_str(), mode));
#endif
}

File create_new_file(const std::filesystem::path& path) {
#ifdef _WIN32
    // With _O_EXCL an existing file makes the open fail, so checking and creating are one step.
    const int fd =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    File file(_fdopen(fd, "wb"));
    // A failed _fdopen does not take over the descriptor, so it is closed here.
    if (!file)
        _close(fd);
#else
    // The umask narrows 0666, and O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    File file(::fdopen(fd, "wb"));
    if (!file)
        ::close(fd);
#endif
    return file;
}

} // namespace kolv
