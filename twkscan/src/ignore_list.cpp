// Reading twk_blacklist.txt and twk_ignore.txt from the simulator's plug-in folder.
#include "twkscan/src/ignore_list.h"

#include "twkscan/src/list.h"

namespace twk {

// Reads the two lists in fixed order and independently, so a list that fails to load costs only a
// message and the other is still returned.
std::vector<FileScan> scan_ignore_list(const std::filesystem::path& system_folder) {
    std::vector<FileScan> lists;
    for (const char* name :
         {"Resources/plugins/twk_blacklist.txt", "Resources/plugins/twk_ignore.txt"}) {
        const std::filesystem::path path = system_folder / name;
        // Checked first so that a missing list stays silent instead of being reported as a
        // failure.
        if (!metadata_readable(path))
            continue;
        auto names = load_list_file(path);
        if (names)
            lists.push_back({path, std::move(names).value()});
        else
            print_line("Failed to scan ignore list " + names.error_text());
    }
    return lists;
}

} // namespace twk
