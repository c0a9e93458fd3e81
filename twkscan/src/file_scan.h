// What every scan source returns per file read, and the small helpers they share.
#pragma once

#include "kolv/src/xplog.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace twk {

// The names found in one file.
struct FileScan {
    std::filesystem::path path;
    std::vector<std::string> names;
};

// False when the path's metadata cannot be read (symbolic links followed): normally, it does
// not exist. Such paths are skipped without a message.
inline bool metadata_readable(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status);
}

// Whether the file name's extension (the text after its last full stop, when that is not its
// first character) is extension; ignore_case compares ASCII letters in either case.
inline bool has_extension(const std::filesystem::path& path, std::string_view extension,
                          bool ignore_case) {
    const auto dotted = path.extension().native();
    if (dotted.size() != extension.size() + 1)
        return false;
    for (std::size_t i = 0; i < extension.size(); ++i) {
        auto c = dotted[i + 1];
        if (ignore_case && c >= 'A' && c <= 'Z')
            c = static_cast<decltype(c)>(c - 'A' + 'a');
        if (c != static_cast<decltype(c)>(extension[i]))
            return false;
    }
    return true;
}

// Some discovery messages go to the process's standard output, not the host log.
using kolv::print_line;

} // namespace twk
