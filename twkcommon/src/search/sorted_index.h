// The layout of a sorted collection, which its result sets read while they search.
#pragma once

#include "kolv/src/util/room.h"
#include "twkcommon/src/search/ref.h"
#include "twkcommon/src/search/sorted_refs.h"

#include <algorithm>
#include <cstdint>
#include <memory>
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

struct SortedRefs::Index {
    using Records = std::vector<std::shared_ptr<RefRecord>>;

    static constexpr std::uint8_t ASCII = 1;
    static constexpr std::uint8_t SAME_AS_PREVIOUS = 2;
    // The bits from here up hold the record's value kind.
    static constexpr int KIND_SHIFT = 2;

    Records records;
    // Every name followed by a NUL; starts has one entry more than there are names.
    std::string exact;
    std::vector<std::uint32_t> starts{0};
    std::vector<std::uint8_t> flags;
    std::vector<std::uint32_t> non_ascii;
    // The epoch of the records' order keys; 0 while they have none from here.
    std::uint32_t epoch = 0;
    // Whether some record is equal to the one before it.
    bool has_equal_neighbours = false;
    // The collection went on with a copy, so records it took in since are missing here.
    bool superseded = false;

    std::size_t size() const { return records.size(); }
    std::string_view exact_name(std::size_t i) const {
        return std::string_view(exact).substr(starts[i], starts[i + 1] - starts[i] - 1);
    }
    bool ascii(std::size_t i) const { return (flags[i] & ASCII) != 0; }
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
    // The first place in [lo, hi) not before the name's bound.
    std::size_t bound(std::string_view name, bool name_ascii, std::size_t lo, std::size_t hi,
                      bool upper) const {
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (before(name, name_ascii, mid, upper))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
    // The same over all places, galloping outward from a place near the bound: names in order
    // cost a few comparisons each, so a large batch costs about a merge with the present names.
    std::size_t bound_near(std::string_view name, bool name_ascii, std::size_t hint,
                           bool upper) const {
        const auto lies_before = [&](std::size_t i) { return before(name, name_ascii, i, upper); };
        // Everything below lo lies before the bound, nothing from hi on does.
        std::size_t lo = 0;
        std::size_t hi = std::min(hint, size());
        std::size_t step = 1;
        if (hi < size() && lies_before(hi)) {
            do {
                lo = hi + 1;
                hi = lo + step - 1;
                step *= 2;
            } while (hi < size() && lies_before(hi));
            hi = std::min(hi, size());
        } else {
            while (hi > 0) {
                const std::size_t probe = hi > step ? hi - step : 0;
                if (lies_before(probe)) {
                    lo = probe + 1;
                    break;
                }
                hi = probe;
                step *= 2;
            }
        }
        return bound(name, name_ascii, lo, hi, upper);
    }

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
    void derive_from_flags() {
        non_ascii.clear();
        has_equal_neighbours = false;
        for (std::size_t i = 0; i < size(); ++i) {
            if (!ascii(i))
                non_ascii.push_back(static_cast<std::uint32_t>(i));
            has_equal_neighbours = has_equal_neighbours || (flags[i] & SAME_AS_PREVIOUS) != 0;
        }
        non_ascii.shrink_to_fit();
    }

    // Puts records given in result order into their places, in the lists as they are: each run
    // of present records moves once, from the back, by the records and bytes put before it. Of
    // equal ones the present record comes first. Returns the places the records went to.
    std::vector<std::size_t> insert(Records& added);

    // Gives keys to the records at the places given (in order), spread between their
    // neighbours' keys; all records are numbered anew under a new epoch when some run does not
    // fit.
    void assign_keys(const std::vector<std::size_t>& fresh);
};

} // namespace twk
