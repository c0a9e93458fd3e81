// The sorted collection: records put in their places on every change, names laid out in order.
#include "twkcommon/src/search/sorted_refs.h"
#include "twkcommon/src/search/sorted_index.h"

#include "kolv/src/util/unicode.h"

#include <cstring>
#include <utility>

namespace twk {

namespace {

// Order keys are spread this far apart when (re)numbered, leaving room for records put between.
constexpr std::uint64_t KEY_SPACING = std::uint64_t{1} << 32;

std::uint32_t next_epoch() {
    static std::uint32_t last = 0;
    return ++last;
}

} // namespace

std::vector<std::size_t> SortedRefs::Index::insert(Records& added) {
    const std::size_t n = size();
    const std::size_t m = added.size();
    std::vector<std::size_t> at(m);
    std::vector<bool> same(m);
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < m; ++k) {
        const std::string_view name = added[k]->get_name();
        at[k] = bound_near(name, added[k]->name_is_ascii(), k > 0 ? at[k - 1] : 0, true);
        if (k > 0 && at[k - 1] == at[k])
            same[k] = added[k - 1]->get_name() == name;
        else
            same[k] = at[k] > 0 && exact_name(at[k] - 1) == name;
        bytes += name.size() + 1;
    }
    const std::size_t old_bytes = exact.size();
    reserve(n + m, old_bytes + bytes);
    records.resize(n + m);
    flags.resize(n + m);
    starts.resize(n + m + 1);
    exact.resize(old_bytes + bytes);
    starts[n + m] = static_cast<std::uint32_t>(old_bytes + bytes);
    std::size_t end = n;
    for (std::size_t k = m; k-- > 0;) {
        const std::size_t p = at[k];
        const std::string_view name = added[k]->get_name();
        // Bytes of the added records up to k, before and after it.
        const std::size_t shift = bytes;
        bytes -= name.size() + 1;
        const std::size_t run_start = starts[p];
        std::memmove(exact.data() + run_start + shift, exact.data() + run_start,
                     starts[end] - run_start);
        for (std::size_t i = end; i-- > p;)
            starts[i + k + 1] = static_cast<std::uint32_t>(starts[i] + shift);
        std::move_backward(records.begin() + static_cast<std::ptrdiff_t>(p),
                           records.begin() + static_cast<std::ptrdiff_t>(end),
                           records.begin() + static_cast<std::ptrdiff_t>(end + k + 1));
        std::copy_backward(flags.begin() + static_cast<std::ptrdiff_t>(p),
                           flags.begin() + static_cast<std::ptrdiff_t>(end),
                           flags.begin() + static_cast<std::ptrdiff_t>(end + k + 1));
        const std::size_t place = p + k;
        const std::size_t start = run_start + bytes;
        std::memcpy(exact.data() + start, name.data(), name.size());
        exact[start + name.size()] = '\0';
        starts[place] = static_cast<std::uint32_t>(start);
        flags[place] = flags_of(*added[k], same[k]);
        records[place] = std::move(added[k]);
        at[k] = place;
        end = p;
    }
    derive_from_flags();
    return at;
}

void SortedRefs::Index::assign_keys(const std::vector<std::size_t>& fresh) {
    const std::size_t n = size();
    const auto key = [&](std::size_t i) -> std::uint64_t& { return records[i]->order_key_; };
    bool fits = epoch != 0;
    for (std::size_t k = 0; fits && k < fresh.size();) {
        std::size_t run = k + 1;
        while (run < fresh.size() && fresh[run] == fresh[run - 1] + 1)
            ++run;
        const std::size_t first = fresh[k];
        const std::size_t after = fresh[run - 1] + 1;
        const std::uint64_t count = run - k;
        const std::uint64_t low = first > 0 ? key(first - 1) : 0;
        const std::uint64_t high = after < n ? key(after) : low + (count + 1) * KEY_SPACING;
        if (high < low || high - low <= count) {
            fits = false;
            break;
        }
        const std::uint64_t step = (high - low) / (count + 1);
        for (std::size_t i = first; i < after; ++i)
            key(i) = low + step * (i - first + 1);
        k = run;
    }
    if (fits) {
        for (std::size_t i : fresh)
            records[i]->order_epoch_ = epoch;
        return;
    }
    epoch = next_epoch();
    for (std::size_t i = 0; i < n; ++i) {
        key(i) = (i + 1) * KEY_SPACING;
        records[i]->order_epoch_ = epoch;
    }
}

SortedRefs::SortedRefs() : index_(std::make_shared<Index>()) {}

const std::vector<std::shared_ptr<RefRecord>>& SortedRefs::records() const {
    return index_->records;
}

std::size_t SortedRefs::name_bytes() const {
    return index_->exact.size();
}

std::span<const std::shared_ptr<RefRecord>> SortedRefs::find(std::string_view name) const {
    const Index& index = *index_;
    hint_ = index.bound_near(name, kolv::is_ascii(name), hint_, false);
    std::size_t end = hint_;
    while (end < index.size() && index.exact_name(end) == name)
        ++end;
    return {index.records.data() + hint_, end - hint_};
}

std::size_t SortedRefs::layout_bytes() const {
    const Index& index = *index_;
    return index.records.capacity() * sizeof(std::shared_ptr<RefRecord>) + index.exact.capacity() +
           (index.starts.capacity() + index.non_ascii.capacity()) * sizeof(std::uint32_t) +
           index.flags.capacity();
}

void SortedRefs::insert(std::vector<std::shared_ptr<RefRecord>> records) {
    if (records.empty())
        return;
    // Stable, so that a dataref stays before the command of the same name created after it.
    std::stable_sort(records.begin(), records.end(), RefOrder{});
    // A record keyed by another collection keeps its key; this one then orders by name alone.
    keyed_ = keyed_ && std::all_of(records.begin(), records.end(),
                                   [](const auto& r) { return r->order_epoch_ == 0; });
    // A layout a result set shares stays as it is; the collection goes on with a copy.
    if (index_.use_count() > 1) {
        const Index& shared = *index_;
        std::size_t bytes = shared.exact.size();
        for (const auto& record : records)
            bytes += record->get_name().size() + 1;
        auto copy = std::make_shared<Index>();
        copy->reserve(shared.size() + records.size(), bytes);
        copy->records = shared.records;
        copy->exact = shared.exact;
        copy->starts = shared.starts;
        copy->flags = shared.flags;
        copy->epoch = shared.epoch;
        index_->superseded = true;
        index_ = std::move(copy);
    }
    const std::vector<std::size_t> places = index_->insert(records);
    if (keyed_)
        index_->assign_keys(places);
    else
        index_->epoch = 0;
}

void SortedRefs::remove_if(const std::function<bool(const RefRecord&)>& drop) {
    Index& old = *index_;
    auto kept = std::make_shared<Index>();
    kept->reserve(old.size(), old.exact.size());
    kept->epoch = old.epoch;
    // Equal records lie side by side, so a record stays equal to the one before it only while
    // that one stays.
    bool previous_kept = false;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (drop(*old.records[i])) {
            // Out of the collection: no set may place it by its key any more.
            if (keyed_)
                old.records[i]->order_epoch_ = 0;
            previous_kept = false;
            continue;
        }
        auto record_flags = old.flags[i];
        if (!previous_kept)
            record_flags &= static_cast<std::uint8_t>(~Index::SAME_AS_PREVIOUS);
        kept->push(old.records[i], old.exact_name(i), record_flags);
        previous_kept = true;
    }
    kept->derive_from_flags();
    old.superseded = true;
    index_ = std::move(kept);
}

} // namespace twk
