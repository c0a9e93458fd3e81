// What changed by itself while learning, and what changed since.
#include "twkplugin/src/watch/learned_changes.h"

#include "twkplugin/src/watch/snapshot.h"

#include <algorithm>

namespace twk {

// Separates what a user's action changed from what changes by itself. The constructor takes the
// value of each record; pass() then marks as restless the records that moved since learning began,
// and its first call at or past the deadline takes fresh values and sets acting_since_, which ends
// learning for good. From then on pass() does nothing, and changed() lists the records that moved
// and are not restless. Two clocks run side by side: the TimePoint one is compared with the
// records' change times, the double one only measures the learning period.
LearnedChanges::LearnedChanges(std::span<const std::shared_ptr<RefRecord>> records, TimePoint now,
                               double clock, double period)
    : learning_since_(now), learn_until_(clock + period) {
    entries_.reserve(records.size());
    for (const auto& record : records)
        entries_.push_back({record, std::nullopt, false});
    take_values();
}

void LearnedChanges::take_values() {
    for (Entry& entry : entries_) {
        const auto* dataref = entry.record->get_value().as_dataref();
        if (dataref)
            entry.value.emplace(dataref->value);
        else
            entry.value.reset();
    }
}

bool LearnedChanges::moved(const Entry& entry, TimePoint since) {
    const RefRecord& record = *entry.record;
    // A value that went and came back between two passes still moved: its change time says so.
    const auto changed = record.get_last_updated();
    if (record.changed_since_first_read() && changed && *changed >= since)
        return true;
    const auto* now = record.get_value().as_dataref();
    return entry.value && now != nullptr ? !same_value(*entry.value, now->value)
                                         : entry.value.has_value() != (now != nullptr);
}

void LearnedChanges::pass(TimePoint now, double clock) {
    if (acting_since_)
        return;
    // The last pass of the period still marks records before learning ends: with a period of 10
    // from clock 100, the pass at 109.9 only marks, and the one at 110 marks and then ends it.
    for (Entry& entry : entries_)
        if (!entry.restless && moved(entry, learning_since_)) {
            entry.restless = true;
            ++restless_;
        }
    if (clock < learn_until_)
        return;
    // Must follow the marking above: values taken first would be compared with themselves, and a
    // change seen only by value would be missed.
    take_values();
    acting_since_ = now;
}

double LearnedChanges::seconds_left(double clock) const {
    return learning() ? std::max(learn_until_ - clock, 0.0) : 0.0;
}

void LearnedChanges::changed(std::vector<std::shared_ptr<RefRecord>>& out) const {
    if (!acting_since_)
        return;
    // Only the part appended here is sorted; what the caller already had in out keeps its place.
    const std::size_t first = out.size();
    for (const Entry& entry : entries_)
        if (!entry.restless && moved(entry, *acting_since_))
            out.push_back(entry.record);
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                     newest_change_first);
}

} // namespace twk
