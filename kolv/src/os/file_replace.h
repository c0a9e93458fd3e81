// Replacing files whole: every text goes to a synced temporary beside its file, then all are
// renamed into place together, so a failed or killed save never leaves a torn file.
#pragma once

#include "kolv/src/util/result.h"

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace kolv {

struct FileText {
    std::filesystem::path path;
    std::string_view text;
};

// Writes and syncs "<path>.tmp" for every file, then renames them in order and syncs their
// folders. Either every file is replaced or, on any error, every file is as it was before: a
// failed rename puts the files already renamed back. A new file takes the old one's permissions.
Result<void> replace_files(std::span<const FileText> files);

// The temporary a save of `path` writes first.
std::filesystem::path temporary_path(const std::filesystem::path& path);

// Removes the temporaries that a save of `path` killed halfway left behind; returns those removed.
std::vector<std::filesystem::path> remove_stale_temporaries(const std::filesystem::path& path);

} // namespace kolv
