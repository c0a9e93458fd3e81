// Plug-in libraries loaded from files by the platform's loader (dlopen, LoadLibraryW), and the
// folders and names a plug-in build has on this platform.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xphost {

// An open library; closed when destroyed.
class Library {
public:
    virtual ~Library() = default;
    // The exported symbol's address, or null.
    virtual void* symbol(const char* name) const = 0;
};

// Loads the library at once with every symbol bound; null with `error` set when it cannot.
std::unique_ptr<Library> open_library(const std::filesystem::path& file, std::string& error);

// A function the host itself exports (its SDK calls), or null.
void* host_symbol(const char* name);

// The paths of a folder's entries, in name order; none when it cannot be read. On Windows it
// reads folders deeper than 260 characters, which the C runtime's folder listing cannot.
std::vector<std::filesystem::path> folder_entries(const std::filesystem::path& folder);

// The fat plug-in folder of this platform's build ("lin_x64", "win_x64", "mac_x64") and the
// older layout's file name in "64/" ("lin.xpl", "win.xpl", "mac.xpl").
#if defined(_WIN32)
inline constexpr const char* PLUGIN_PLATFORM_FOLDER = "win_x64";
inline constexpr const char* OLD_PLUGIN_FILE = "win.xpl";
#elif defined(__APPLE__)
inline constexpr const char* PLUGIN_PLATFORM_FOLDER = "mac_x64";
inline constexpr const char* OLD_PLUGIN_FILE = "mac.xpl";
#else
inline constexpr const char* PLUGIN_PLATFORM_FOLDER = "lin_x64";
inline constexpr const char* OLD_PLUGIN_FILE = "lin.xpl";
#endif

// The separator of the paths the SDK hands out: the system's own, as native paths are.
#if defined(_WIN32)
inline constexpr char NATIVE_SEPARATOR = '\\';
#else
inline constexpr char NATIVE_SEPARATOR = '/';
#endif

// Paths to and from the UTF-8 text the SDK hands out (the system's code page would garble them
// on Windows).
inline std::string utf8_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
inline std::filesystem::path path_of_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace xphost
