// What the simulator's lists and its registry say about a name beyond what resolving it tells:
// listed type, writability, units, description, and the plug-in that owns it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace twk {

// Every text points into RefInfoPool and stays valid for the whole run; empty when not known.
struct RefInfo {
    std::string_view type;
    std::string_view units;
    std::string_view description;
    std::string_view owner;
    std::optional<bool> writable;
};

// Keeps each distinct text and each distinct RefInfo once, for the rest of the process, so a
// record needs only one pointer and a hundred thousand records share a few thousand texts.
// Safe from any thread; what it hands out never moves.
class RefInfoPool {
public:
    const RefInfo* make(const RefInfo& info);
    // The same info with `owner` set; from null, an info holding only the owner.
    const RefInfo* with_owner(const RefInfo* info, std::string_view owner);
    // One copy of the text for the rest of the run, ended by a NUL; null for an empty text. The
    // paths records were found in are kept so, one copy of each.
    const char* keep_text(std::string_view text);
    std::size_t text_count() const;
    // Forgets everything: only once no record points into the store any more.
    void clear();

private:
    std::string_view intern(std::string_view text);

    mutable std::mutex mutex_;
    std::unordered_set<std::string> texts_;
    std::deque<RefInfo> infos_;
    std::map<std::tuple<const char*, const char*, const char*, const char*, int>, const RefInfo*>
        by_content_;
};

extern RefInfoPool REF_INFO_POOL;

// The listed info of each name of DataRefs.txt, by exact name.
using ListedInfo = std::unordered_map<std::string, const RefInfo*>;

} // namespace twk
