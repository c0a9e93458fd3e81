// A depth-first walk of a folder at every depth that enters each folder once, whatever links
// lead back into it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

namespace twk {

// Folders deeper than this below the root are not entered, and a walk ends after this many
// entries, each with a log line: no aircraft is laid out like that, and a folder of that shape
// must not hold the scanner (and so a stop or reload waiting for it) for long, nor its memory.
inline constexpr std::size_t MAX_WALK_DEPTH = 64;
inline constexpr std::size_t MAX_WALK_ENTRIES = 200'000;

struct FolderWalk {
    // Each regular file (links followed), with the folder it was listed in.
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& folder)>
        file;
    // Whether to enter a folder met below the root; all when not set.
    std::function<bool(const std::filesystem::path& folder)> enter;
    // A folder that cannot be listed, or whose listing broke off.
    std::function<void(const std::filesystem::path& folder, const std::string& reason,
                       bool listing)>
        failed;
    // A folder reached again (through a link): it is not walked twice.
    std::function<void(const std::filesystem::path& folder)> again;
    // Asked before every entry: once a stop is requested the walk ends.
    std::stop_token stop;
};

// Walks from root: folders are taken most recently found first, entries in listing order.
void walk_folder(const std::filesystem::path& root, const FolderWalk& walk);

} // namespace twk
