// Read-only memory mapping of a whole file, with reads guarded against the file shrinking.
#pragma once

#include "kolv/src/util/result.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

namespace kolv {

class MappedFile {
public:
    // Maps the regular file at path; an empty file gives an empty view.
    static Result<MappedFile> open(const std::filesystem::path& path);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }

    // Runs reader over the mapping. Should another process truncate the file meanwhile, the pages
    // past its new end read as zeros instead of faulting, and the result is an error: whatever
    // reader made of those bytes must be thrown away.
    Result<void> read_guarded(void (*reader)(void* context), void* context) const;

    template <class F> Result<void> read_guarded(F&& reader) const {
        using Reader = std::remove_reference_t<F>;
        return read_guarded([](void* context) { (*static_cast<Reader*>(context))(); },
                            static_cast<void*>(&reader));
    }

private:
    MappedFile(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    void release();

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Reads the regular file at path into buffer when it holds at most limit bytes (true); a larger
// file is left for a mapping (false, buffer as it was). For a small file a read costs less than
// a mapping's page faults, and buffer, given again, is allocated once for many files.
Result<bool> read_small_file(const std::filesystem::path& path, std::size_t limit,
                             std::string& buffer);

// Asks the system to start reading the first bytes of the regular file at path from disk now,
// without waiting: a file about to be read is then in memory, or on its way, when its turn comes.
// Only a hint; nothing is reported.
void read_ahead(const std::filesystem::path& path, std::size_t bytes);

} // namespace kolv
