// Opening files by path with the C library: on Windows through the wide-character call, so
// paths with non-ASCII letters open (the simulator hands them over as UTF-8).
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace kolv {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// std::fopen's modes; null (errno set) when the file cannot be opened.
File open_file(const std::filesystem::path& path, const char* mode);

// Creates the file for writing only when no file of that name exists (as one step, so nothing
// is ever replaced); null with errno EEXIST when one does, or another errno.
File create_new_file(const std::filesystem::path& path);

} // namespace kolv
