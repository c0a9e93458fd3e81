// Reading the simulator's dataref registry over several frames, and attaching listed metadata.
#include "twkplugin/src/dataref_registry.h"

#include "kolv/src/sim/services.h"
#include "kolv/src/util/unicode.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplog.h"
#include "twkcommon/src/search/allrefs.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace twk {

// Turns the host's list of datarefs into search records a slice per frame, then fills in their
// owners and listed metadata. start() and note_added() raise target_, and run_slice() moves next_
// towards it, adding names and attaching owners, until finish_pass() logs the counts and clears
// them. ListedInfoAttacher works separately on the same kind of records, and both sides keep an
// owner already present.
void DatarefRegistry::enable_notifications() {
    kolv::sim::services().enable_dataref_notifications();
}

void DatarefRegistry::start() {
    started_ = true;
    note_added();
}

void DatarefRegistry::note_added() {
    // Taking the larger value keeps a smaller count from the host from pulling the target back.
    // Before start() this only raises the target, since reading() also needs started_.
    target_ = std::max(target_, calls_.count());
}

std::optional<std::string> loaded_plugin_name(kolv::sim::PluginId id) {
    kolv::sim::Services& sim = kolv::sim::services();
    // Only ids the host lists are asked about: another plug-in may report any number.
    for (int i = 0, n = sim.count_plugins(); i < n; ++i) {
        if (sim.nth_plugin(i) != id)
            continue;
        std::array<char, 256> name{};
        sim.plugin_info(id, name.data(), nullptr, nullptr, nullptr);
        name.back() = '\0';
        return kolv::utf8_lossy(name.data());
    }
    return std::nullopt;
}

std::optional<std::string> registered_owner(kolv::sim::DataRef handle) {
    const auto calls = kolv::sim::values().registry_calls();
    if (!calls || handle == nullptr)
        return std::nullopt;
    kolv::sim::DatarefInfo info{};
    info.struct_size = sizeof(info);
    // Set beforehand, so that an owner the call does not fill in reads as no plug-in instead of
    // the zero left by the braces.
    info.owner = kolv::sim::NO_PLUGIN;
    calls->info(handle, &info);
    return loaded_plugin_name(info.owner);
}

const RefInfo* DatarefRegistry::owner_info(kolv::sim::PluginId owner) {
    if (auto it = owners_.find(owner); it != owners_.end())
        return it->second;
    const auto name = loaded_plugin_name(owner);
    const RefInfo* info = name ? REF_INFO_POOL.with_owner(nullptr, *name) : nullptr;
    // A null is cached too, so an id that names no plug-in costs one walk over the host's list per
    // pass, however many datarefs carry it.
    owners_.emplace(owner, info);
    return info;
}

int DatarefRegistry::run_slice(RefRecords& refs, Clock::duration slice) {
    if (!reading())
        return 0;
    const TimePoint end = Clock::now() + slice;
    std::vector<Found> found;
    int read = 0;
    // At least one chunk per frame, however slow the host: the pass always ends.
    do {
        // With 600 entries to read the chunks are 256, 256 and 88; reading() and the loop
        // condition keep n above zero.
        const int n = std::min(CHUNK, target_ - next_);
        // Reset to null, so that a place by_index() leaves unfilled counts as missing instead of
        // repeating a handle from the previous chunk.
        handles_.assign(static_cast<std::size_t>(n), nullptr);
        calls_.by_index(next_, n, handles_.data());
        int given = 0;
        for (kolv::sim::DataRef handle : handles_) {
            if (handle == nullptr) {
                ++missing_handles_;
                continue;
            }
            ++given;
            kolv::sim::DatarefInfo info{};
            info.struct_size = sizeof(info);
            calls_.info(handle, &info);
            if (info.name == nullptr) {
                ++null_names_;
                continue;
            }
            // A name past the longest one kept is refused whole; never read further than that.
            std::string name(info.name, strnlen(info.name, MAX_NAME_BYTES + 1));
            if (kolv::utf8_error(name)) {
                ++invalid_names_;
                continue;
            }
            const RefInfo* owner = owner_info(info.owner);
            if (owner == nullptr)
                ++unknown_owners_;
            found.push_back({std::move(name), owner});
        }
        next_ += n;
        read += n;
        read_ += static_cast<std::size_t>(n);
        // A count far beyond the handles given would keep us asking for nothing for ever.
        if (given == 0) {
            TWK_WARN("Dataref registry reported ", target_, " datarefs but gave none from index ",
                     next_ - n, " on; reading stops there until it reports more");
            // Both go back to the chunk's first index, which ends the loop and the pass; a later
            // note_added() with a higher count resumes from there. The n nulls are taken off again
            // because the warning above already covers them.
            target_ = next_ = next_ - n;
            missing_handles_ -= static_cast<std::size_t>(n);
        }
    } while (next_ < target_ && Clock::now() < end);
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const Found& f : found)
        names.push_back(f.name);
    // The records must exist before the owners are attached, since attach_owner() looks them up by
    // name.
    created_ += refs.add(names, RefSource::Registry).size();
    // Names first found in a list or a binary learn their owner as well as the new ones.
    for (const Found& f : found)
        if (f.owner != nullptr)
            attach_owner(refs.get_sorted_refs(), f.name, f.owner->owner);
    if (!reading())
        finish_pass();
    return read;
}

void attach_owner(const SortedRefs& sorted, std::string_view name, std::string_view owner) {
    for (const auto& found : sorted.find(name)) {
        RefRecord& record = *found;
        const RefInfo* had = record.get_info();
        if (record.get_value().kind() != RefValue::Kind::Command && (!had || had->owner.empty()))
            record.set_info(REF_INFO_POOL.with_owner(had, owner));
    }
}

void DatarefRegistry::finish_pass() {
    TWK_INFO("Dataref registry: read ", read_, " entries, ", created_, " new records");
    if (missing_handles_ + null_names_ + invalid_names_ + unknown_owners_ != 0)
        TWK_WARN("Dataref registry: ", missing_handles_, " missing handles, ", null_names_,
                 " null names, ", invalid_names_, " names not UTF-8 (skipped), ", unknown_owners_,
                 " owners that name no plug-in (kept without owner)");
    read_ = created_ = missing_handles_ = null_names_ = invalid_names_ = unknown_owners_ = 0;
    // Plug-in names are asked for afresh in the next pass, so plug-ins loaded or unloaded in
    // between are noticed.
    owners_.clear();
}

void ListedInfoAttacher::set_listed(std::shared_ptr<const ListedInfo> listed) {
    listed_ = std::move(listed);
    checked_ = 0;
}

void ListedInfoAttacher::run(const std::vector<std::shared_ptr<RefRecord>>& refs) {
    if (!listed_)
        return;
    // The last of the checked_ records done must still stand at its place. With 100 done, a record
    // inserted at index 10 moves it from 99 to 100, so refs[99] differs and the walk restarts. The
    // size test comes first to keep the index in range.
    if (checked_ > refs.size() || (checked_ > 0 && refs[checked_ - 1] != last_checked_.lock()))
        checked_ = 0;
    for (; checked_ < refs.size(); ++checked_) {
        RefRecord& record = *refs[checked_];
        if (record.get_value().kind() == RefValue::Kind::Command)
            continue;
        const auto it = listed_->find(std::string(record.get_name()));
        if (it == listed_->end())
            continue;
        const RefInfo* had = record.get_info();
        // The listed entry replaces the record's info whole, apart from an owner already known,
        // which is carried over.
        record.set_info(had && !had->owner.empty()
                            ? REF_INFO_POOL.with_owner(it->second, had->owner)
                            : it->second);
    }
    if (checked_ > 0)
        last_checked_ = refs[checked_ - 1];
}

} // namespace twk
