// The scratch file through which fuzz targets hand their input to code that reads files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace twk_fuzz {

// One file per process, rewritten for every input and removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& stem)
        : path_(std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(getpid()))) {}
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

    const std::filesystem::path& write(const std::uint8_t* data, std::size_t size) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path_;
    }

private:
    std::filesystem::path path_;
};

} // namespace twk_fuzz
