// Test helpers: a temporary folder per test, removed afterwards, and a bare host.
#pragma once

#include "xphost/src/host.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace xphost_test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "xphost-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A host without the world's lists (and, without a world folder, without files).
inline xphost::HostOptions bare_host() {
    xphost::HostOptions o;
    o.load_world_lists = false;
    return o;
}

} // namespace xphost_test
