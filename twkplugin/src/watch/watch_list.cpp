// Reading, editing and saving watch lists.
#include "twkplugin/src/watch/watch_list.h"

#include "kolv/src/os/file_replace.h"
#include "kolv/src/util/unicode.h"
#include "kolv/src/xplog.h"

#include <algorithm>
#include <fstream>

namespace twk {

// Keeps an ordered list of distinct names and stores it as a text file with one name per line.
// load() reads up to MAX_FILE_BYTES and sends each trimmed line through add(), so a file obeys the
// same rules as an edit; a file that cannot be opened gives an empty list. Edits that take effect
// raise version_, refused ones leave it alone, and save() does not touch it.
WatchList WatchList::load(std::string title, std::filesystem::path file) {
    WatchList list(std::move(title), std::move(file));
    std::ifstream in(list.file_, std::ios::binary);
    if (!in)
        return list;
    std::string text(MAX_FILE_BYTES, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line =
            kolv::trim_white_space(std::string_view(text).substr(start, end - start));
        // add() also refuses duplicates, which are just skipped; only a full list ends the
        // reading.
        if (!line.empty() && !list.add(line) && list.names_.size() >= MAX_NAMES)
            break;
        start = end + 1;
    }
    // The calls to add() raised the version; a list fresh from its file starts at 0.
    list.version_ = 0;
    return list;
}

bool WatchList::add(std::string_view name) {
    // Line breaks are refused because save() ends each name with one: such a name would come back
    // as two.
    if (name.empty() || name.find_first_of("\r\n") != std::string_view::npos ||
        names_.size() >= MAX_NAMES || std::find(names_.begin(), names_.end(), name) != names_.end())
        return false;
    names_.emplace_back(name);
    ++version_;
    return true;
}

void WatchList::remove(std::size_t index) {
    if (index >= names_.size())
        return;
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(index));
    ++version_;
}

bool WatchList::move(std::size_t index, bool up) {
    // Of three names, index 0 cannot go up and index 2 cannot go down. The test adds to index,
    // since size() - 1 would wrap around on an empty list.
    if (index >= names_.size() || (up && index == 0) || (!up && index + 1 >= names_.size()))
        return false;
    std::swap(names_[index], names_[up ? index - 1 : index + 1]);
    ++version_;
    return true;
}

kolv::Result<void> WatchList::save() const {
    std::string text;
    for (const std::string& name : names_)
        text += name + '\n';
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    const kolv::FileText files[] = {{file_, text}};
    return kolv::replace_files(files);
}

std::filesystem::path watch_list_file(const std::filesystem::path& system_folder,
                                      std::string_view aircraft) {
    std::string name = "twk_watch_";
    if (aircraft.empty()) {
        name += "global";
    } else {
        for (const char c : aircraft) {
            // Bytes from 0x80 up are kept, so UTF-8 letters survive; the cast is needed where char
            // is signed. "My Plane/2" gives twk_watch_My_Plane_2.txt, and no separator can lead
            // into another folder.
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' ||
                               static_cast<unsigned char>(c) >= 0x80;
            name += plain ? c : '_';
        }
    }
    return system_folder / "Output" / "preferences" / (name + ".txt");
}

} // namespace twk
