// Listing one folder's entries. On Windows the C runtime lists nothing past 260 characters
// (a long user profile holds the simulator that deep), so it is asked of the system directly.
#pragma once

#include "kolv/src/util/result.h"

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace kolv {

enum class EntryKind { file, folder, other };

struct FolderEntry {
    std::filesystem::path path;
    // What a link leads to, or the entry itself when it is no link; other when that is unknown.
    EntryKind kind = EntryKind::other;
    bool link = false;
};

struct FolderListing {
    std::vector<FolderEntry> entries;
    // Why the listing broke off before its end (the entries up to there are kept); empty when
    // it did not.
    std::string broke_off;
};

// The folder's entries in the system's order, without "." and "..", at most `most` of them.
// An error when the folder cannot be listed at all.
Result<FolderListing> list_folder(const std::filesystem::path& folder,
                                  std::size_t most = std::numeric_limits<std::size_t>::max());

} // namespace kolv
