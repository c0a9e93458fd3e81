// The simulator's own dataref and command names from the shared data folder, when present.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace twk_test {

inline std::filesystem::path real_lists_dir() {
    return std::filesystem::path(TWK_SHARED_DATA_DIR) / "xp12";
}

inline bool have_real_lists() {
    return std::filesystem::exists(real_lists_dir() / "DataRefs.txt") &&
           std::filesystem::exists(real_lists_dir() / "Commands.txt");
}

// The first word of every line; DataRefs.txt starts with a header line.
inline std::vector<std::string> read_first_words(const std::filesystem::path& path,
                                                 bool skip_header) {
    std::vector<std::string> names;
    std::ifstream in(path);
    std::string line;
    if (skip_header)
        std::getline(in, line);
    while (std::getline(in, line)) {
        const auto end = line.find_first_of(" \t\r");
        if (end != 0 && !line.empty())
            names.push_back(line.substr(0, end));
    }
    return names;
}

inline std::vector<std::string> real_dataref_names() {
    return read_first_words(real_lists_dir() / "DataRefs.txt", true);
}

inline std::vector<std::string> real_command_names() {
    return read_first_words(real_lists_dir() / "Commands.txt", false);
}

} // namespace twk_test
