// Plug-in libraries on Linux and macOS: dlopen with every symbol bound at load, kept local.
#ifndef _WIN32

#include "xphost/src/sim/library.h"

#include <dlfcn.h>

#include <algorithm>

namespace xphost {

namespace {

// Wraps the dynamic loader: open_library puts a dlopen handle into an object that closes it when
// destroyed, so addresses from symbol must not be used after that. folder_entries lists the files
// to choose from.
class PosixLibrary final : public Library {
public:
    explicit PosixLibrary(void* handle) : handle_(handle) {}
    ~PosixLibrary() override { dlclose(handle_); }
    PosixLibrary(const PosixLibrary&) = delete;
    PosixLibrary& operator=(const PosixLibrary&) = delete;

    void* symbol(const char* name) const override { return dlsym(handle_, name); }

private:
    void* handle_;
};

} // namespace

std::unique_ptr<Library> open_library(const std::filesystem::path& file, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
    // one plug-in's exports from resolving another's symbols.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : "unknown";
        return nullptr;
    }
    return std::make_unique<PosixLibrary>(handle);
}

void* host_symbol(const char* name) {
    return dlsym(RTLD_DEFAULT, name);
}

std::vector<std::filesystem::path> folder_entries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    std::error_code ec;
    // An error ends the listing without throwing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        entries.push_back(it->path());
    // Directory iteration has no specified order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace xphost

#endif
