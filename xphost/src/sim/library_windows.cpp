// Plug-in libraries on Windows: LoadLibraryW on the wide path, as the simulator loads them; the
// plug-in's XPLM_64.dll is the one already in the process.
#ifdef _WIN32

#include "xphost/src/sim/library.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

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

} // namespace xphost

#endif
