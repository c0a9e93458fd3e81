// Record numbers for the web API.
#include "twkplugin/src/web/ref_ids.h"

#include <algorithm>
#include <unordered_set>

namespace twk {

// Gives each record a number and finds it again by number, by record or by exact name. sync
// compares the collection with what it saw last time and passes new records to add, which enters
// them in the tables for datarefs or for commands. by_id_ only grows, and the place of a record
// that left stays null, so a number is never given to a second record. The lookups answer from the
// state the last sync left, with 0 or null for no match.
void RefIds::add(const std::shared_ptr<RefRecord>& record) {
    if (ids_.contains(record.get()))
        return;
    const RefValue::Kind kind = record->get_value().kind();
    if (kind == RefValue::Kind::DatarefDeprecated)
        return;
    by_id_.push_back(record);
    const std::uint64_t id = by_id_.size();
    ids_.emplace(record.get(), id);
    if (kind == RefValue::Kind::Command) {
        command_names_.emplace(record->get_name(), id);
        commands_.push_back(id);
    } else {
        dataref_names_.emplace(record->get_name(), id);
        datarefs_.push_back(id);
    }
}

void RefIds::sync(const std::vector<std::shared_ptr<RefRecord>>& records) {
    const RefRecord* last = records.empty() ? nullptr : records.back().get();
    // An unchanged collection costs two comparisons, so calling this often is cheap.
    if (records.size() == seen_size_ && last == seen_last_)
        return;
    // Unless the record last seen is still where it was, some left.
    const bool shrunk = records.size() < seen_size_ ||
                        (seen_size_ > 0 && records[seen_size_ - 1].get() != seen_last_);
    // With five records seen, a sixth behind the same fifth takes the short path below. Five
    // records with a different one at the end come here, although the size is the same.
    if (shrunk) {
        // Some left: forget those, then take in whatever is new anywhere.
        std::unordered_set<const RefRecord*> present;
        present.reserve(records.size());
        for (const auto& record : records)
            present.insert(record.get());
        for (std::uint64_t id = 1; id <= by_id_.size(); ++id) {
            auto& held = by_id_[id - 1];
            if (!held || present.contains(held.get()))
                continue;
            // The name keys are views of the record's own text, so they have to be erased before
            // the reset, which may free the record. The same goes for its pointer in ids_: a later
            // record at that address would otherwise pass for a known one.
            dataref_names_.erase(held->get_name());
            command_names_.erase(held->get_name());
            ids_.erase(held.get());
            held.reset();
        }
        // This relies on the loop above having emptied the places of the records that left.
        // Erasing keeps the order of the numbers that remain.
        const auto gone = [&](std::uint64_t id) { return !by_id_[id - 1]; };
        std::erase_if(datarefs_, gone);
        std::erase_if(commands_, gone);
        // New records may stand anywhere once some have left, so the whole list is offered; add
        // returns at once for those that have a number.
        for (const auto& record : records)
            add(record);
    } else {
        for (std::size_t i = seen_size_; i < records.size(); ++i)
            add(records[i]);
    }
    // Both paths end here, so that the next call compares against the list just taken in.
    seen_size_ = records.size();
    seen_last_ = last;
}

std::shared_ptr<RefRecord> RefIds::find(std::uint64_t id) const {
    // Zero stands for no number and must be turned away before the subtraction, which would wrap.
    if (id == 0 || id > by_id_.size())
        return nullptr;
    return by_id_[id - 1];
}

std::uint64_t RefIds::id_of(const RefRecord& record) const {
    const auto it = ids_.find(&record);
    return it == ids_.end() ? 0 : it->second;
}

std::uint64_t RefIds::find_dataref(std::string_view name) const {
    const auto it = dataref_names_.find(name);
    return it == dataref_names_.end() ? 0 : it->second;
}

std::uint64_t RefIds::find_command(std::string_view name) const {
    const auto it = command_names_.find(name);
    return it == command_names_.end() ? 0 : it->second;
}

} // namespace twk
