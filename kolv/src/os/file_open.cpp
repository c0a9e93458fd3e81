// Opening files by path.
#include "kolv/src/os/file_open.h"

#include <cstring>
#include <string>

namespace kolv {

// Hands the C library's stream to a File, which closes it on destruction and stays null when the
// open failed.
File open_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wide_mode(mode, mode + std::strlen(mode));
    return File(_wfopen(path.c_str(), wide_mode.c_str()));
#else
    return File(std::fopen(path.c_str(), mode));
#endif
}

} // namespace kolv
