// Open addressing with linear probing, at most seven eighths full. A byte of each name's hash
// beside its slot lets a probe pass other names without reading their records.
#include "twkcommon/src/search/name_table.h"

#include <functional>
#include <utility>

namespace twk {

namespace {

// Answers whether a list of records holds a name, keeping only tags and places while the names are
// read from the list handed in. Lookups and inserts both go through find, which walks on from the
// slot the low hash bits pick until it meets the name or an empty slot. That walk needs a table
// size that is a power of two and at least one empty slot; add keeps both by growing before it
// probes. When places in the list have moved, rebuild must run before the next lookup.
std::size_t hash_of(std::string_view name) {
    return std::hash<std::string_view>{}(name);
}

// 1 to 128; 0 marks an empty slot.
std::uint8_t tag_of(std::size_t hash) {
    // The tag takes the top seven bits and the slot the low ones, so names that meet in one slot
    // can still differ in their tags.
    return static_cast<std::uint8_t>(1 + (hash >> (sizeof(std::size_t) * 8 - 7)));
}

} // namespace

std::size_t NameTable::find(std::string_view name, std::size_t hash, const Records& records) const {
    const std::size_t mask = tags_.size() - 1;
    const std::uint8_t tag = tag_of(hash);
    std::size_t at = hash & mask;
    while (tags_[at] != 0 && (tags_[at] != tag || records[places_[at]]->get_name() != name))
        at = (at + 1) & mask;
    return at;
}

bool NameTable::contains(std::string_view name, const Records& records) const {
    return !tags_.empty() && tags_[find(name, hash_of(name), records)] != 0;
}

void NameTable::add(std::size_t place, const Records& records) {
    // Also makes the first table, as 8 > 0. With 64 slots the 56th name still fits (448 > 448
    // fails) and the 57th doubles the table.
    if ((count_ + 1) * 8 > tags_.size() * 7)
        grow(records);
    const std::string_view name = records[place]->get_name();
    const std::size_t hash = hash_of(name);
    const std::size_t at = find(name, hash, records);
    if (tags_[at] != 0)
        return;
    tags_[at] = tag_of(hash);
    places_[at] = static_cast<std::uint32_t>(place);
    ++count_;
}

void NameTable::grow(const Records& records) {
    const std::vector<std::uint8_t> old_tags = std::exchange(tags_, {});
    const std::vector<std::uint32_t> old_places = std::exchange(places_, {});
    const std::size_t size = old_tags.empty() ? 64 : old_tags.size() * 2;
    tags_.assign(size, 0);
    places_.assign(size, 0);
    for (std::size_t i = 0; i < old_tags.size(); ++i) {
        if (old_tags[i] == 0)
            continue;
        const std::string_view name = records[old_places[i]]->get_name();
        const std::size_t at = find(name, hash_of(name), records);
        tags_[at] = old_tags[i];
        places_[at] = old_places[i];
    }
}

void NameTable::rebuild(const Records& records) {
    tags_.clear();
    places_.clear();
    count_ = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
        add(i, records);
}

} // namespace twk
