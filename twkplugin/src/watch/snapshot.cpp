// Snapshot: taking the values, the changed-since pass, and the old value texts.
#include "twkplugin/src/watch/snapshot.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace twk {

namespace {

// Keeps a copy of the values of a set of records and tells later which of them differ.
// Snapshot::take() copies the values, changed() compares each with what its record holds now
// through same_value(), and old_text() looks a record up and formats its copy. The lookup is a
// binary search, so it needs the records taken in their sorted order; changed() works in any
// order. Entries share ownership of their records, which therefore live at least as long as the
// snapshot.
template <class T> std::size_t heap_bytes(const T& v) {
    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, DatarefValue::Ignored>)
        return 0;
    else
        return v.capacity() * sizeof(typename T::value_type);
}

// A value's bits as an unsigned integer of its size: NaN is then equal to itself.
template <class T> auto bits(T v) {
    // bit_cast needs both sides to be the same size, so a type that is neither 8 nor 4 bytes wide
    // does not compile.
    if constexpr (sizeof(T) == sizeof(std::uint64_t))
        return std::bit_cast<std::uint64_t>(v);
    else
        return std::bit_cast<std::uint32_t>(v);
}

} // namespace

bool same_value(const DatarefValue& a, const DatarefValue& b) {
    // Most datarefs are single floats: the pass over a whole result set takes this way.
    if (const float* x = std::get_if<float>(&a.v)) {
        // Null when b is of another kind, which counts as different. By bits, 0.0 and -0.0 differ
        // as well.
        const float* y = std::get_if<float>(&b.v);
        return y != nullptr && std::bit_cast<std::uint32_t>(*x) == std::bit_cast<std::uint32_t>(*y);
    }
    // std::get below throws on another alternative; equal indexes rule that out.
    if (a.v.index() != b.v.index())
        return false;
    // Arrays are compared as raw bytes, so a NaN element equals itself there too. Sizes are
    // compared first to keep memcmp inside both arrays, and empty ones skip it, as their data()
    // may be null.
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b.v);
            if constexpr (std::is_same_v<T, DatarefValue::Ignored>)
                return true;
            else if constexpr (std::is_arithmetic_v<T>)
                return bits(x) == bits(y);
            else
                return x.size() == y.size() &&
                       (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) == 0);
        },
        a.v);
}

Snapshot Snapshot::take(std::span<const std::shared_ptr<RefRecord>> records) {
    Snapshot snapshot;
    snapshot.entries_.reserve(records.size());
    for (const auto& record : records) {
        Entry& entry = snapshot.entries_.emplace_back();
        entry.record = record;
        if (const auto* dataref = record->get_value().as_dataref())
            entry.value.emplace(dataref->value);
    }
    return snapshot;
}

void Snapshot::changed(std::vector<std::shared_ptr<RefRecord>>& out) const {
    for (const Entry& entry : entries_) {
        const auto* now = entry.record->get_value().as_dataref();
        // A record that gained or lost its value (a deprecated name resolved) changed too.
        const bool differs = entry.value && now != nullptr
                                 ? !same_value(*entry.value, now->value)
                                 : entry.value.has_value() != (now != nullptr);
        if (differs)
            out.push_back(entry.record);
    }
}

const Snapshot::Entry* Snapshot::find(const RefRecord& record) const {
    // Several records may rank equal, so the search finds the first of them and the loop walks on
    // until the address matches. In A, B1, B2, C a search for B2 lands on B1 and takes one step;
    // it gives up at C.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), record,
                               [](const Entry& e, const RefRecord& r) { return *e.record < r; });
    for (; it != entries_.end() && !(record < *it->record); ++it)
        if (it->record.get() == &record)
            return &*it;
    return nullptr;
}

std::optional<std::string> Snapshot::old_text(const RefRecord& record) const {
    const Entry* entry = find(record);
    if (entry == nullptr || !entry->value)
        return std::nullopt;
    return value_display_string(*entry->value);
}

// Counts reserved capacity, not just used elements. The records are shared with others and are
// left out.
std::size_t Snapshot::memory_bytes() const {
    std::size_t bytes = sizeof(*this) + entries_.capacity() * sizeof(Entry);
    for (const Entry& entry : entries_)
        if (entry.value)
            bytes += std::visit([](const auto& v) { return heap_bytes(v); }, entry.value->v);
    return bytes;
}

} // namespace twk
