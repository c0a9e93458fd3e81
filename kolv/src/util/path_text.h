// Paths to and from the UTF-8 text the simulator, our files and our log use. std::filesystem's
// char conversions follow the system's code page on Windows, which would garble any path with
// letters outside it; these never do.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kolv {

inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_from_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace kolv
