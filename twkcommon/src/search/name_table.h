// Which names a list of records holds, by hash: a lookup costs a hash and a probe or two,
// whatever the size of the list.
#pragma once

#include "twkcommon/src/search/ref.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace twk {

// Each slot holds a place in the list (the names stay in the records) and a byte of the name's
// hash, so a name costs 5.7 to 11.4 bytes here. The list is given to every call; places in it must
// not move between calls.
class NameTable {
public:
    using Records = std::vector<std::shared_ptr<RefRecord>>;

    bool contains(std::string_view name, const Records& records) const;
    // Takes in the record at this place unless a record of its name is in already.
    void add(std::size_t place, const Records& records);
    // After places moved: every record of the list, afresh.
    void rebuild(const Records& records);

private:
    // The slot holding the name, or the empty one where it would go.
    std::size_t find(std::string_view name, std::size_t hash, const Records& records) const;
    void grow(const Records& records);

    std::vector<std::uint8_t> tags_;
    std::vector<std::uint32_t> places_;
    std::size_t count_ = 0;
};

} // namespace twk
