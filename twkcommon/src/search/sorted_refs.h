// Every record of a collection in result order, kept so on every change.
#pragma once

#include "twkcommon/src/search/ref.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace twk {

// Records in result order, with their names also laid out one after another, so that a search
// over all of them reads memory in order instead of visiting record after record. The layout is
// kept up to date on every change, in place of a rebuild on the next search, in chunks of about a
// thousand records: a change costs what it adds and one chunk, whatever the collection's size.
class SortedRefs {
public:
    // A change moves at most one chunk's bytes, some 100 KiB, while a search crosses a chunk's end
    // only every thousand names.
    static constexpr std::size_t CHUNK_RECORDS = 1024;

    // Smaller chunks only for tests, which then see many chunks' ends among a few records.
    explicit SortedRefs(std::size_t chunk_records = CHUNK_RECORDS);

    // Puts the records in their places; one equal to a record present goes after it.
    void insert(std::vector<std::shared_ptr<RefRecord>> records);
    void remove_if(const std::function<bool(const RefRecord&)>& drop);

    // Every record in one list, made when first asked for after a change (a pass over all).
    const std::vector<std::shared_ptr<RefRecord>>& records() const;
    std::size_t size() const;
    // Whether some record has exactly this name.
    bool contains(std::string_view name) const { return !find(name).empty(); }
    // The records with exactly this name: a dataref and a command may share it.
    std::span<const std::shared_ptr<RefRecord>> find(std::string_view name) const;
    // Bytes of all names laid out, each with a NUL.
    std::size_t name_bytes() const;

    // Heap bytes of the name layout and the record handles, beyond the records themselves.
    std::size_t layout_bytes() const;

private:
    friend class SearchResults;
    struct Index;

    // Shared with the result sets that hold every record; copied (its list of chunks) before a
    // change while shared.
    std::shared_ptr<Index> index_;
    // Whether every record's order key comes from this collection.
    bool keyed_ = true;
    // Where the last lookup ended, its chunk and the place in it: names are mostly looked up in
    // the order of their lists.
    mutable std::size_t hint_chunk_ = 0;
    mutable std::size_t hint_ = 0;
};

} // namespace twk
