// Reading the metadata columns of DataRefs.txt into the shared info store.
#include "twkscan/src/listed_info.h"

#include "kolv/src/os/mapped_file.h"
#include "kolv/src/util/utf8.h"

namespace twk {

namespace {

// Columns: name, type, writable, units, description, status note.
constexpr std::size_t KNOWN_COLUMNS = 6;

// Anything but an exact "y" or "n", an empty column included, stays unknown rather than becoming
// read-only.
std::optional<bool> writable_flag(std::string_view column) {
    if (column == "y")
        return true;
    if (column == "n")
        return false;
    return std::nullopt;
}

} // namespace

// Appends to read itself; the result only tells whether it did. Short and overlong lines are
// counted but still kept, while an invalid one is counted and dropped.
bool parse_listed_line(std::string_view line, ListedInfoRead& read) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line.front() == ' ' || line.front() == '\t')
        return false;
    // Checked line by line, so one bad line does not cost the rest of the file.
    if (kolv::utf8_error(line)) {
        ++read.invalid_lines;
        return false;
    }
    std::vector<std::string_view> columns;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        columns.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    // The lists end every line with a tab, so an empty last column is no extra one.
    while (columns.size() > 1 && columns.back().empty())
        columns.pop_back();
    if (columns.size() < 3)
        ++read.missing_columns;
    if (columns.size() > KNOWN_COLUMNS)
        ++read.extra_columns;
    // Gives an empty view for columns the line lacks, so short lines need no special case.
    const auto column = [&](std::size_t i) {
        return i < columns.size() ? columns[i] : std::string_view();
    };
    std::string description(column(4));
    // Every column past the description is joined on, extra ones too: "Speed", "", "old" becomes
    // "Speed old".
    for (std::size_t i = 5; i < columns.size(); ++i) {
        if (columns[i].empty())
            continue;
        if (!description.empty())
            description += ' ';
        description += columns[i];
    }
    // Follows the member order of ListedColumns, not the file's: units (column 3) come before
    // writable (column 2).
    read.lines.push_back({std::string(columns[0]), std::string(column(1)), std::string(column(3)),
                          std::move(description), writable_flag(column(2))});
    return true;
}

kolv::Result<ListedInfoRead> load_listed_info(const std::filesystem::path& path) {
    auto mapped = kolv::MappedFile::open(path);
    if (!mapped)
        return mapped.error();
    ListedInfoRead read;
    auto done = mapped->read_guarded([&] {
        const std::string_view text = mapped->view();
        // Starts at the line feed ending the header; a file without one yields no lines.
        std::size_t start = text.find('\n');
        // Here start is the line feed before the next line. For "h\nx\n" it is 1, then 3; the
        // second pass parses an empty piece, which is refused.
        while (start != std::string_view::npos && start < text.size()) {
            ++start;
            const std::size_t end = text.find('\n', start);
            parse_listed_line(text.substr(start, end == std::string_view::npos ? end : end - start),
                              read);
            start = end;
        }
    });
    // A failed read also discards the lines already parsed.
    if (!done)
        return done.error();
    return read;
}

} // namespace twk
