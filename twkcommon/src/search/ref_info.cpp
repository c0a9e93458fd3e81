// The process-wide store of listed and registry texts.
#include "twkcommon/src/search/ref_info.h"

namespace twk {

// Equal texts get one address from intern, so make can find an equal info by comparing addresses
// instead of characters; one mutex guards all three containers.
RefInfoPool REF_INFO_POOL;

// The caller must hold mutex_.
std::string_view RefInfoPool::intern(std::string_view text) {
    if (text.empty())
        return {};
    // Set nodes never move, so the views stay valid as the set grows.
    return *texts_.emplace(text).first;
}

const RefInfo* RefInfoPool::make(const RefInfo& info) {
    std::lock_guard lock(mutex_);
    RefInfo kept{intern(info.type), intern(info.units), intern(info.description),
                 intern(info.owner), info.writable};
    // Writability becomes -1 for unknown, 0 for no and 1 for yes; an empty text counts as a null
    // pointer.
    const auto key = std::make_tuple(kept.type.data(), kept.units.data(), kept.description.data(),
                                     kept.owner.data(), kept.writable ? int(*kept.writable) : -1);
    auto [it, added] = by_content_.try_emplace(key, nullptr);
    if (added)
        it->second = &infos_.emplace_back(kept);
    return it->second;
}

const RefInfo* RefInfoPool::with_owner(const RefInfo* info, std::string_view owner) {
    RefInfo changed = info ? *info : RefInfo{};
    changed.owner = owner;
    // Called without the lock, since make takes the non-recursive mutex itself.
    return make(changed);
}

const char* RefInfoPool::keep_text(std::string_view text) {
    std::lock_guard lock(mutex_);
    return text.empty() ? nullptr : intern(text).data();
}

void RefInfoPool::clear() {
    std::lock_guard lock(mutex_);
    // All three are emptied together: a key left behind could match a new text placed at a freed
    // address.
    by_content_.clear();
    infos_.clear();
    texts_.clear();
}

std::size_t RefInfoPool::text_count() const {
    std::lock_guard lock(mutex_);
    return texts_.size();
}

} // namespace twk
