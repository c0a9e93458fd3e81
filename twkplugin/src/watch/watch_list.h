// Watch lists: the datarefs and commands a user keeps at hand, in the user's order, one list per
// aircraft and one for all, each saved as a text file of one name a line.
#pragma once

#include "kolv/src/util/result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace twk {

class WatchList {
public:
    // More names are not read from a file or added.
    static constexpr std::size_t MAX_NAMES = 10000;
    // A longer file is read up to here.
    static constexpr std::uintmax_t MAX_FILE_BYTES = 4 << 20;

    WatchList(std::string title, std::filesystem::path file)
        : title_(std::move(title)), file_(std::move(file)) {}
    // The list the file holds; an empty list when there is none yet or it cannot be read.
    static WatchList load(std::string title, std::filesystem::path file);

    // False when the name is there already, cannot be saved (a line break) or the list is full.
    bool add(std::string_view name);
    void remove(std::size_t index);
    // Swaps the name with its neighbour before (up) or after it; false at either end.
    bool move(std::size_t index, bool up);
    // Writes the whole file, replacing the old one at once.
    kolv::Result<void> save() const;

    const std::vector<std::string>& names() const { return names_; }
    const std::string& title() const { return title_; }
    const std::filesystem::path& file() const { return file_; }
    // Changes with every edit.
    std::uint64_t version() const { return version_; }

private:
    std::string title_;
    std::filesystem::path file_;
    std::vector<std::string> names_;
    std::uint64_t version_ = 0;
};

// In the simulator's Output/preferences: "twk_watch_<aircraft file name>.txt" for an aircraft
// (its .acf name, characters a file name may not hold made "_"), "twk_watch_global.txt" for all.
std::filesystem::path watch_list_file(const std::filesystem::path& system_folder,
                                      std::string_view aircraft);

} // namespace twk
