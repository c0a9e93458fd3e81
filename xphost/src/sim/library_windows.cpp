// Plug-in libraries on Windows: LoadLibraryW on the wide path, as the simulator loads them; the
// plug-in's XPLM_64.dll is the one already in the process.
#ifdef _WIN32

#include "xphost/src/sim/library.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <system_error>

namespace xphost {

namespace {

class WindowsLibrary final : public Library {
public:
    explicit WindowsLibrary(HMODULE module) : module_(module) {}
    ~WindowsLibrary() override { ::FreeLibrary(module_); }
    WindowsLibrary(const WindowsLibrary&) = delete;
    WindowsLibrary& operator=(const WindowsLibrary&) = delete;

    void* symbol(const char* name) const override {
        return reinterpret_cast<void*>(::GetProcAddress(module_, name));
    }

private:
    HMODULE module_;
};

} // namespace

std::unique_ptr<Library> open_library(const std::filesystem::path& file, std::string& error) {
    HMODULE module = ::LoadLibraryW(file.c_str());
    if (!module) {
        error = std::system_category().message(static_cast<int>(::GetLastError()));
        return nullptr;
    }
    return std::make_unique<WindowsLibrary>(module);
}

void* host_symbol(const char* name) {
    // The module holding this code: XPLM_64.dll, or a program the host is linked into.
    HMODULE self = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR>(&host_symbol), &self))
        return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(self, name));
}

std::vector<std::filesystem::path> folder_entries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (ec)
        return entries;
    // The \\?\ form lifts the 260-character limit; it takes an absolute path with backslashes.
    std::wstring pattern = absolute.lexically_normal().make_preferred().native();
    if (!pattern.starts_with(L"\\\\"))
        pattern.insert(0, L"\\\\?\\");
    if (!pattern.ends_with(L'\\'))
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    const HANDLE find = ::FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back(folder / name);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace xphost

#endif
