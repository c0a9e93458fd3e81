// The layout of a sorted collection, which its result sets read while they search.
#pragma once

#include "kolv/src/util/room.h"
#include "twkcommon/src/search/ref.h"
#include "twkcommon/src/search/sorted_refs.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace twk {

// What the filter reads of a record, wherever it is kept.
struct NameView {
    std::string_view name;
    bool ascii;
    RefValue::Kind kind;
};

// A run of neighbouring records in result order with their names laid out one after another. A
// change moves the bytes of one chunk only, and a chunk a result set still reads is copied alone.
struct SortedChunk {
    using Records = std::vector<std::shared_ptr<RefRecord>>;

    static constexpr std::uint8_t ASCII = 1;
    static constexpr std::uint8_t SAME_AS_PREVIOUS = 2;
    // The bits from here up hold the record's value kind.
    static constexpr int KIND_SHIFT = 2;

    Records records;
    // Every name followed by a NUL; starts has one entry more than there are names.
    std::string exact;
    std::vector<std::uint32_t> starts{0};
    // SAME_AS_PREVIOUS says the record equals the one before it. Equal records never lie in two
    // chunks, so the first of a chunk never has it.
    std::vector<std::uint8_t> flags;
    std::vector<std::uint32_t> non_ascii;
    // Whether some record is equal to the one before it.
    bool has_equal_neighbours = false;

    std::size_t size() const { return records.size(); }
    std::string_view exact_name(std::size_t i) const {
        return std::string_view(exact).substr(starts[i], starts[i + 1] - starts[i] - 1);
    }
    bool ascii(std::size_t i) const { return (flags[i] & ASCII) != 0; }
    bool same_as_previous(std::size_t i) const { return (flags[i] & SAME_AS_PREVIOUS) != 0; }
    NameView view(std::size_t i) const {
        return {exact_name(i), ascii(i), static_cast<RefValue::Kind>(flags[i] >> KIND_SHIFT)};
    }
    static std::uint8_t flags_of(const RefRecord& record, bool same) {
        return static_cast<std::uint8_t>((record.name_is_ascii() ? ASCII : 0) |
                                         (same ? SAME_AS_PREVIOUS : 0) |
                                         static_cast<int>(record.get_value().kind()) << KIND_SHIFT);
    }

    // Whether place i lies before the name's bound: the bound is after the records equal to the
    // name (upper) or at the first of them.
    bool before(std::string_view name, bool name_ascii, std::size_t i, bool upper) const {
        const auto c = compare_names(name, name_ascii, exact_name(i), ascii(i));
        return upper ? c >= 0 : c > 0;
    }
    // The first place not before the name's bound, galloping outward from a place near it: names
    // in order cost a few comparisons each, so a large batch costs about a merge with the present
    // names.
    std::size_t bound_near(std::string_view name, bool name_ascii, std::size_t hint,
                           bool upper) const;

    void reserve(std::size_t count, std::size_t bytes) {
        kolv::make_room(records, count);
        kolv::make_room(flags, count);
        kolv::make_room(starts, count + 1);
        kolv::make_room(exact, bytes);
    }
    // Appends a record whose place is at the end.
    void push(std::shared_ptr<RefRecord> record, std::string_view name, std::uint8_t record_flags) {
        records.push_back(std::move(record));
        exact.append(name).push_back('\0');
        starts.push_back(static_cast<std::uint32_t>(exact.size()));
        flags.push_back(record_flags);
    }
    // What follows from the flags, after they changed.
    void derive_from_flags();
    // Puts records given in result order at the places given (ascending, in the chunk as it is),
    // each run of present records moving once, from the back. same tells which of them equal
    // the record before them. The places become those the records went to.
    void insert(std::span<std::shared_ptr<RefRecord>> added, std::span<std::size_t> at,
                std::span<const bool> same);
};

struct SortedRefs::Index {
    using Records = std::vector<std::shared_ptr<RefRecord>>;
    using Chunk = SortedChunk;

    // Records of a chunk cut from a larger one or laid out afresh; a chunk that grows past twice
    // this is cut.
    std::size_t chunk_records = SortedRefs::CHUNK_RECORDS;
    // In order, none empty; a chunk a result set still reads is shared with it.
    std::vector<std::shared_ptr<Chunk>> chunks;
    // The place of each chunk's first record among all; one entry more than there are chunks.
    std::vector<std::size_t> firsts{0};
    // Bytes of all names laid out, each with a NUL.
    std::size_t name_bytes = 0;
    // The epoch of the records' order keys; 0 while they have none from here.
    std::uint32_t epoch = 0;
    // Whether some record is equal to the one before it.
    bool has_equal_neighbours = false;
    // The collection went on with a copy, so records it took in since are missing here.
    bool superseded = false;

    std::size_t size() const { return firsts.back(); }
    // Every record in one list, made when first asked for after a change.
    const Records& records() const;
    // The chunk that holds the name's bound (upper or lower, as Chunk::before), galloping from
    // the chunk given; chunks.size() when the bound is after every record.
    std::size_t chunk_of(std::string_view name, bool name_ascii, std::size_t hint,
                         bool upper) const;
    // The record at a place among all.
    RefRecord& at(std::size_t place) const;

    // Puts records given in result order into their places; of equal ones the present record
    // comes first. Returns the places among all that the records went to, ascending.
    std::vector<std::size_t> insert(Records& added);
    // Gives keys to the records at the places given (in order), spread between their
    // neighbours' keys; all records are numbered anew under a new epoch when some run does not
    // fit.
    void assign_keys(const std::vector<std::size_t>& fresh);
    // Lays out a record after the others, in a new chunk when the last one is full; then, after
    // the last one, finish_appends.
    void append(std::shared_ptr<RefRecord> record, std::uint8_t record_flags);
    void finish_appends();

private:
    // Copies the chunk first when a result set shares it.
    Chunk& own_chunk(std::size_t c);
    // Cuts an overgrown chunk into chunks of the usual size, none between equal records.
    void split(std::size_t c);
    // What follows from the chunks, after they changed.
    void derive_from_chunks();
    // Lets the list of every record go, after a change.
    void drop_flat();

    mutable Records flat_;
    mutable bool flat_made_ = false;
};

} // namespace twk
