// Loaded modules: the dynamic linker's list on Linux, the process's module list on Windows.
#include "kolv/src/loaded_modules.h"

#include <algorithm>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h: K32EnumProcessModules lives in kernel32, so no psapi.dll is needed.
#include <psapi.h>

#include "kolv/src/util/path_text.h"

#include <filesystem>
#elif defined(__linux__)
#include <link.h>
#endif

namespace kolv {

namespace {

#ifdef _WIN32
std::vector<std::string> loaded_module_paths() {
    std::vector<HMODULE> modules(256);
    DWORD needed = 0;
    const HANDLE process = GetCurrentProcess();
    // The call reports the bytes it needs even when the array is too small. With 8-byte handles
    // the first array holds 2048 bytes; 300 modules need 2400, so it grows to 300 entries and asks
    // again. It loops because more modules may load in between.
    while (K32EnumProcessModules(process, modules.data(), DWORD(modules.size() * sizeof(HMODULE)),
                                 &needed) &&
           needed > modules.size() * sizeof(HMODULE))
        modules.resize(needed / sizeof(HMODULE));
    // Drops the unused tail, whose null handles would otherwise be looked up as the program
    // itself.
    modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
    std::vector<std::string> paths;
    // Long-path aware: the buffer grows until the name fits (up to the system's 32767).
    std::wstring name(1024, L'\0');
    for (HMODULE module : modules) {
        DWORD length = 0;
        // A result equal to the buffer size means the name was cut, so the buffer doubles from
        // 1024 up to 32768 and the call is repeated.
        while ((length = GetModuleFileNameW(module, name.data(), DWORD(name.size()))) ==
                   name.size() &&
               name.size() < 32768)
            name.resize(name.size() * 2);
        // Zero means the lookup failed, and a full buffer means the name is still cut; either way
        // the module is skipped.
        if (length == 0 || length == name.size())
            continue;
        std::wstring_view text(name.data(), length);
        // Removes the four-character long-path marker so that an ordinary path prefix can match.
        if (text.starts_with(L"\\\\?\\"))
            text.remove_prefix(4);
        paths.push_back(utf8_from_path(std::filesystem::path(text)));
    }
    return paths;
}
#elif defined(__linux__)
std::vector<std::string> loaded_module_paths() {
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The main program is usually reported with an empty name, so it is left out.
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            // A non-zero result would stop the iteration early.
            return 0;
        },
        &paths);
    return paths;
}
#else
std::vector<std::string> loaded_module_paths() {
    return {};
}
#endif

} // namespace

std::vector<std::string> loaded_modules_with_prefix(std::string_view prefix) {
    std::vector<std::string> paths = loaded_module_paths();
    // The comparison is case-sensitive on Windows too; an empty prefix keeps every path.
    std::erase_if(paths, [&](const std::string& path) { return !path.starts_with(prefix); });
    return paths;
}

} // namespace kolv
