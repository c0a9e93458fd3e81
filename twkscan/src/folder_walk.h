// A depth-first walk of a folder at every depth that enters each folder once, whatever links
// lead back into it.
#pragma once

#include <filesystem>
#include <functional>
#include <system_error>

namespace twk {

struct FolderWalk {
    // Each regular file (links followed), with the folder it was listed in.
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& folder)>
        file;
    // Whether to enter a folder met below the root; all when not set.
    std::function<bool(const std::filesystem::path& folder)> enter;
    // A folder that cannot be listed, or whose listing broke off.
    std::function<void(const std::filesystem::path& folder, const std::error_code& error,
                       bool listing)>
        failed;
    // A folder reached again (through a link): it is not walked twice.
    std::function<void(const std::filesystem::path& folder)> again;
};

// Walks from root: folders are taken most recently found first, entries in listing order.
void walk_folder(const std::filesystem::path& root, const FolderWalk& walk);

} // namespace twk
