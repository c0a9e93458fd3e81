// List file reading: the file is mapped, checked as UTF-8 once, and split into lines.
#include "twkscan/src/list.h"

#include "kolv/src/os/mapped_file.h"
#include "kolv/src/util/utf8.h"

namespace twk {

namespace {

// Byte length of the Unicode white-space character at the start of text, or 0. Text is valid
// UTF-8, so lead bytes are only ever met at character starts.
std::size_t white_space_length(std::string_view text) {
    // Reading past the end gives 0, which matches none of the exact byte values compared below.
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned first = byte(0);
    if ((first >= 0x09 && first <= 0x0D) || first == 0x20)
        return 1;
    if (first == 0xC2)
        return byte(1) == 0x85 || byte(1) == 0xA0 ? 2 : 0; // U+0085, U+00A0
    if (first == 0xE1)
        return byte(1) == 0x9A && byte(2) == 0x80 ? 3 : 0; // U+1680
    if (first == 0xE2 && byte(1) == 0x80) {
        // The third byte of valid text is at least 0x80, so the first test covers 0x80 to 0x8A;
        // U+200B, ending in 0x8B, is not white space here.
        const unsigned third = byte(2);
        // U+2000 to U+200A, U+2028, U+2029, U+202F
        return third <= 0x8A || third == 0xA8 || third == 0xA9 || third == 0xAF ? 3 : 0;
    }
    if (first == 0xE2)
        return byte(1) == 0x81 && byte(2) == 0x9F ? 3 : 0; // U+205F
    if (first == 0xE3)
        return byte(1) == 0x80 && byte(2) == 0x80 ? 3 : 0; // U+3000
    return 0;
}

// Shared by both loaders. Names are copied out of the mapping as they are found, and are returned
// only if the guarded read succeeded and the whole text was valid UTF-8.
kolv::Result<std::vector<std::string>> read_list(const std::filesystem::path& path,
                                                 bool deprecated_only) {
    auto mapped = kolv::MappedFile::open(path);
    if (!mapped)
        return mapped.error();
    // Carries the UTF-8 error out of the lambda, whose return leaves only the guarded read.
    std::optional<std::string> invalid;
    std::vector<std::string> names;
    auto read = mapped->read_guarded([&] {
        const std::string_view text = mapped->view();
        invalid = kolv::utf8_error(text);
        if (invalid)
            return;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            // The next line's start, or the text's end, which stops the loop. For "a\r\nb" the
            // first line spans bytes 0 to 2 and next is 3; a final line feed adds no empty line.
            const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
            std::string_view line = text.substr(start, next - start);
            if (end != std::string_view::npos) {
                line.remove_suffix(1);
                // Left in place, the carriage return would count as white space and become part of
                // the name.
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
            }
            start = next;
            // The whole line is searched, before the name is cut off, since the word may stand
            // after the name.
            if (deprecated_only && line.find("DEPRECATED") == std::string_view::npos)
                continue;
            if (auto name = LIST_FILE_LINE.match(line))
                names.emplace_back(*name);
        }
    });
    if (!read)
        return read.error();
    if (invalid)
        return kolv::make_error(*invalid);
    return names;
}

} // namespace

// Steps byte by byte: continuation bytes (0x80 to 0xBF) equal none of the lead bytes tested, so
// starting inside a character finds nothing. For "sim/a float" the space is at 5 and the result is
// the first 6 bytes, "sim/a ". The view points into line.
std::optional<std::string_view> ListFileLine::match(std::string_view line) const {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (const std::size_t blank = white_space_length(line.substr(i))) {
            if (i == 0)
                return std::nullopt;
            return line.substr(0, i + blank);
        }
    }
    if (line.empty())
        return std::nullopt;
    return line;
}

kolv::Result<std::vector<std::string>> load_list_file(const std::filesystem::path& path) {
    return read_list(path, false);
}

kolv::Result<std::vector<std::string>>
load_deprecated_datarefs_txt(const std::filesystem::path& path) {
    return read_list(path, true);
}

} // namespace twk
