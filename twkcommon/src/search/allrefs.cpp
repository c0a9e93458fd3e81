// Turning name batches into records, the spread update schedule and the last-run files.
#include "twkcommon/src/search/allrefs.h"

#include "kolv/src/os/file_replace.h"
#include "kolv/src/sim/values.h"
#include "kolv/src/util/always_inline.h"
#include "kolv/src/util/room.h"
#include "kolv/src/util/unicode.h"
#include "kolv/src/xplog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <utility>
#include <variant>

namespace twk {

namespace {

// How many due slots ahead update fetches a slot.
constexpr std::size_t PREFETCH_AHEAD = 8;
// Rounds of queued names one call resolves: resolving reads values, and a peer may queue more
// names from every read; what is left waits for the next update.
constexpr int MAX_PENDING_ROUNDS = 8;
// A frame's lists keep their room up to this many records; the first frame after a large batch
// would otherwise hold on to room for all of it.
constexpr std::size_t FRAME_ROOM_KEPT = 65536;

template <class V> void clear_for_next_frame(V& v) {
    if (v.capacity() > FRAME_ROOM_KEPT)
        v = V();
    else
        v.clear();
}

void prefetch([[maybe_unused]] const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#endif
}

// The fraction of a cycle count, as the update fractions are kept.
float cycle_fraction(double cycles) {
    return static_cast<float>(cycles - std::floor(cycles));
}

bool too_long(std::string_view name) {
    return name.size() > MAX_NAME_BYTES;
}

void log_refused(std::size_t count, RefSource source) {
    if (count != 0)
        TWK_WARN("Refused ", count, " names longer than ", MAX_NAME_BYTES, " bytes from source ",
                 ref_source_name(source));
}

// The value update reads, if any: ignored names, deprecated names and commands have none.
const RefValue::Dataref* read_value(const RefRecord& record) {
    const auto* dataref = record.get_value().as_dataref();
    if (record.is_ignored() || dataref == nullptr ||
        dataref->value.kind() == DatarefValue::Kind::Ignored)
        return nullptr;
    return dataref;
}

// A scalar value as kept in a read slot; 0 for the other kinds, which do not use it.
double scalar_of(const DatarefValue& value) {
    return std::visit(
        [](const auto& v) -> double {
            if constexpr (std::is_arithmetic_v<std::decay_t<decltype(v)>>)
                return static_cast<double>(v);
            else
                return 0.0;
        },
        value.v);
}

bool from_deprecated_list(const RefRecord& record) {
    return record.get_source() == RefSource::DeprecatedFile;
}

bool holds_line_break(std::string_view name) {
    return name.find_first_of("\r\n") != std::string_view::npos;
}

// One name a line; a name holding a line break would read back as two bogus names, so such
// names stay out (they remain in memory and searchable).
std::string lines_of(std::vector<std::string_view>& names, std::size_t& left_out) {
    std::sort(names.begin(), names.end());
    std::string text;
    for (std::string_view name : names) {
        if (holds_line_break(name)) {
            ++left_out;
            continue;
        }
        text += name;
        text += '\n';
    }
    return text;
}

} // namespace

void RefRecords::add_search_results(std::weak_ptr<RecordSink> results) {
    search_results_.push_back(std::move(results));
}

void RefRecords::Batch::add(std::shared_ptr<RefRecord> record) {
    names.insert(record->get_name());
    name_bytes += record->get_name().size() + 1;
    records.push_back(std::move(record));
}

void RefRecords::take(const std::vector<std::shared_ptr<RefRecord>>& records) {
    if (records.empty())
        return;
    const auto read = std::count_if(records.begin(), records.end(),
                                    [](const auto& record) { return read_value(*record); });
    kolv::make_room(refs_, refs_.size() + records.size());
    kolv::make_room(read_slots_, read_slots_.size() + static_cast<std::size_t>(read));
    kolv::make_room(read_fractions_, read_fractions_.size() + static_cast<std::size_t>(read));
    const TimePoint now = Clock::now();
    for (const auto& record : records) {
        record->note_discovery(now, first_scan_done_);
        if (const auto* dataref = read_value(*record)) {
            read_slots_.push_back({dataref->dataref, scalar_of(dataref->value),
                                   static_cast<std::uint32_t>(refs_.size()),
                                   dataref->value.kind()});
            read_fractions_.push_back(record->get_update_fraction());
        }
        refs_.push_back(record);
        known_.add(refs_.size() - 1, refs_);
    }
    sorted_refs_.insert(records);
}

std::vector<std::shared_ptr<RefRecord>> RefRecords::add(std::span<const std::string> names,
                                                        RefSource source, std::string_view path) {
    const char* kept_path = REF_INFO_POOL.keep_text(path);
    if (read_depth_ > 0) {
        queue_names(names, source, kept_path);
        return {};
    }
    Batch batch;
    {
        ReadPass pass(*this);
        add_now(names, source, kept_path, batch);
    }
    const std::size_t made_here = batch.records.size();
    add_pending(batch);
    take(batch.records);
    batch.records.resize(made_here);
    return std::move(batch.records);
}

void RefRecords::queue_names(std::span<const std::string> names, RefSource source,
                             const char* path) {
    PendingNames batch{{}, source, path};
    std::size_t refused = 0;
    std::size_t dropped = 0;
    for (const std::string& name : names) {
        if (too_long(name))
            ++refused;
        else if (pending_count_ + batch.names.size() >= MAX_PENDING_NAMES)
            ++dropped;
        else
            batch.names.push_back(name);
    }
    log_refused(refused, source);
    if (dropped != 0)
        TWK_WARN("Dropped ", dropped, " names offered while values were read: ", MAX_PENDING_NAMES,
                 " are waiting already");
    pending_count_ += batch.names.size();
    if (!batch.names.empty())
        pending_.push_back(std::move(batch));
}

void RefRecords::add_pending(Batch& batch) {
    for (int round = 0; round < MAX_PENDING_ROUNDS && !pending_.empty(); ++round) {
        const std::vector<PendingNames> queued = std::exchange(pending_, {});
        pending_count_ = 0;
        ReadPass pass(*this);
        for (const PendingNames& names : queued)
            add_now(names.names, names.source, names.path, batch);
    }
}

std::vector<std::size_t> RefRecords::glued_name_starts(std::string_view candidate) const {
    std::vector<std::size_t> starts;
    std::size_t segment = 0;
    for (std::size_t slash = candidate.find('/'); slash != std::string_view::npos;
         segment = slash + 1, slash = candidate.find('/', segment)) {
        // A known first segment that ends at this slash, starting anywhere inside the candidate.
        // No known segment is longer than the longest: a long run is not tried all along.
        const std::size_t first = std::max(
            {segment, std::size_t{1},
             slash > longest_first_segment_ ? slash - longest_first_segment_ : std::size_t{0}});
        for (std::size_t start = first; start < slash; ++start)
            if (candidate.size() - start >= MIN_GLUED_NAME_BYTES &&
                first_segments_.count(candidate.substr(start, slash - start)) != 0)
                starts.push_back(start);
    }
    return starts;
}

RefRecords::Added RefRecords::add_name(std::string_view name, RefSource source, const char* path,
                                       Batch& batch) {
    if (!batch.names.empty() && batch.names.count(name) != 0)
        return Added::Known;
    // What a list file says is only what an earlier run found: a source that finds the name
    // again tells where it lives. Only a collection that took names from a list file looks at
    // the records it knows.
    const bool takes_over = source != RefSource::ListFile && source != RefSource::IgnoreFile &&
                            source != RefSource::DeprecatedFile &&
                            source != RefSource::DeprecatedOverride;
    if (!takes_over || !has_list_file_names_) {
        if (known_.contains(name, refs_))
            return Added::Known;
    } else if (const auto known = sorted_refs_.find(name); !known.empty()) {
        for (const auto& record : known)
            if (record->get_source() == RefSource::ListFile)
                record->set_source(source, path);
        return Added::Known;
    }
    // Room for two records: a name may be a dataref and a command.
    if (sorted_refs_.name_bytes() + batch.name_bytes + 2 * (name.size() + 1) > max_name_bytes_)
        return Added::OverLimit;
    const std::string text(name);
    has_list_file_names_ = has_list_file_names_ || source == RefSource::ListFile;
    const std::size_t before = batch.records.size();
    for (auto record : {RefRecord::make_dataref(text, source),
                        RefRecord::make_command(text, source, activations_)})
        if (record) {
            record->set_source(source, path);
            batch.add(std::move(record));
        }
    if (batch.records.size() == before)
        return Added::Unresolved;
    if (const std::size_t slash = name.find('/'); slash != 0 && slash != std::string_view::npos)
        if (first_segments_.size() < MAX_FIRST_SEGMENTS &&
            first_segments_.emplace(name.substr(0, slash)).second)
            longest_first_segment_ = std::max(longest_first_segment_, slash);
    return Added::Made;
}

void RefRecords::add_now(std::span<const std::string> names, RefSource source, const char* path,
                         Batch& batch) {
    std::size_t refused = 0;
    std::size_t over_limit = 0;
    // Only names taken from the bytes of a file may have run into the bytes before them.
    const bool scanned = source == RefSource::Plugin || source == RefSource::Xplane ||
                         source == RefSource::Aircraft || source == RefSource::FlyWithLua;
    for (const std::string& raw : names) {
        // Checked before anything reads the whole name: a hostile list line may be huge.
        if (too_long(raw)) {
            ++refused;
            continue;
        }
        const std::string_view trimmed = kolv::trim_white_space(raw);
        const Added added = add_name(trimmed, source, path, batch);
        over_limit += added == Added::OverLimit ? 1 : 0;
        if (added != Added::Unresolved || !scanned)
            continue;
        // Every place where a known first segment starts inside it may begin a real name;
        // each is resolved like any other, so nothing the simulator does not know is added.
        for (const std::size_t start : glued_name_starts(trimmed))
            over_limit += add_name(trimmed.substr(start), source, path, batch) == Added::OverLimit;
    }
    log_refused(refused, source);
    if (over_limit != 0)
        TWK_WARN("Refused ", over_limit, " names from source ", ref_source_name(source),
                 ": the names of all records would take more than ", max_name_bytes_, " bytes");
}

void RefRecords::update() {
    kolv::sim::Values& sdk = kolv::sim::values();
    update(Clock::now(), sdk.elapsed_time(), sdk.cycle_number());
}

std::span<const std::uint32_t> RefRecords::due_slots(float last, float current, bool wrapped) {
    due_.resize(read_fractions_.size());
    std::size_t count = 0;
    // Every index is written and the count moves only for due ones: no branch to mispredict
    // on the random fractions.
    const auto collect = [&](auto due) {
        for (std::size_t i = 0; i < read_fractions_.size(); ++i) {
            due_[count] = static_cast<std::uint32_t>(i);
            count += due(read_fractions_[i]) ? 1 : 0;
        }
    };
    // Half-open slices: consecutive updates share their boundary, so each phase falls in one.
    if (wrapped)
        collect([=](float f) { return (f > last) | (f <= current); });
    else
        collect([=](float f) { return (last < f) & (f <= current); });
    return {due_.data(), count};
}

void RefRecords::update(TimePoint now, double elapsed_time, std::optional<int> frame) {
    // Asked for from inside one of its own reads: the schedule is being walked already.
    if (read_depth_ > 0)
        return;
    std::erase_if(search_results_, [](const auto& results) { return results.expired(); });
    {
        ReadPass pass(*this);
        read_values(now, elapsed_time, frame);
    }
    Batch batch;
    add_pending(batch);
    take(batch.records);

    // Every noted command is taken, fed or not, so that it is noted again when it next runs.
    frame_records_.assign(refs_.begin() + static_cast<std::ptrdiff_t>(first_new_), refs_.end());
    first_new_ = refs_.size();
    frame_records_.insert(frame_records_.end(), changed_.begin(), changed_.end());
    activations_->take(frame_records_);
    for (const auto& weak : search_results_)
        if (const auto results = weak.lock())
            results->update(frame_records_);
    clear_for_next_frame(changed_);
    clear_for_next_frame(frame_records_);
}

void RefRecords::read_values(TimePoint now, double elapsed_time, std::optional<int> frame) {
    const bool feed = !search_results_.empty();
    const double r = update_rate_;
    // Cycles counted from the start of the simulator's time, in double precision: in floats
    // the fraction is gone after two days.
    const double last = last_update_time_ * r;
    const double current = elapsed_time * r;
    const bool same_frame = frame ? frame == last_frame_ : elapsed_time == last_update_time_;
    last_update_time_ = elapsed_time;
    last_frame_ = frame;
    kolv::sim::Values& sdk = kolv::sim::values();
    // A fresh scalar against the slot's copy of the record's value; only a change reaches the
    // record.
    const auto pass_on_change = [&](ReadSlot& slot, auto fresh) {
        if (static_cast<double>(fresh) == slot.seen)
            return false;
        slot.seen = static_cast<double>(fresh);
        return refs_[slot.record]->take_value(now, fresh);
    };
    // Unchanged scalars, the common case, cost the host read and one comparison; kept in the
    // loops that call it.
    const auto read_due = [&](ReadSlot& slot) TWK_ALWAYS_INLINE {
        bool changed = false;
        switch (slot.kind) {
        case DatarefValue::Kind::Float:
            changed = pass_on_change(slot, sdk.get_float(slot.handle));
            break;
        case DatarefValue::Kind::Double:
            changed = pass_on_change(slot, sdk.get_double(slot.handle));
            break;
        case DatarefValue::Kind::Int:
            changed = pass_on_change(slot, static_cast<std::int32_t>(sdk.get_int(slot.handle)));
            break;
        default:
            changed = refs_[slot.record]->update_value(now, update_buffers_);
            break;
        }
        if (changed && feed)
            changed_.push_back(refs_[slot.record]);
    };
    const auto read_all = [&] {
        for (ReadSlot& slot : read_slots_)
            read_due(slot);
    };
    if (r == 0.0 || same_frame)
        return read_all();
    // A new frame at the same elapsed time: the time has not moved (the next frame catches up).
    if (current == last)
        return;
    // Every record after time went back, or when two whole cycles or more began since.
    const double whole_cycles = std::floor(current) - std::floor(last);
    if (current < last || whole_cycles >= 2.0)
        return read_all();
    const auto due = due_slots(cycle_fraction(last), cycle_fraction(current), whole_cycles == 1.0);
    for (std::size_t k = 0; k < due.size(); ++k) {
        // Due slots lie apart; fetching a few ahead overlaps their misses.
        if (k + PREFETCH_AHEAD < due.size())
            prefetch(&read_slots_[due[k + PREFETCH_AHEAD]]);
        read_due(read_slots_[due[k]]);
    }
}

void RefRecords::load_deprecated_datarefs() {
    std::vector<std::shared_ptr<RefRecord>> removed;
    for (const auto& record : refs_)
        if (from_deprecated_list(*record))
            removed.push_back(record);
    if (removed.empty())
        return;
    // A deprecated name may have a command record as well, from the same list.
    std::vector<std::string> names;
    std::unordered_set<std::string_view> seen;
    for (const auto& record : removed)
        if (seen.insert(record->get_name()).second)
            names.emplace_back(record->get_name());
    // The others keep their order; read slots follow their records' places, which deprecated
    // records (never read) leave.
    std::size_t kept = 0;
    std::size_t slot = 0;
    std::size_t first_new = first_new_;
    for (std::size_t i = 0; i < refs_.size(); ++i) {
        if (from_deprecated_list(*refs_[i])) {
            if (i < first_new_)
                --first_new;
            continue;
        }
        if (slot < read_slots_.size() && read_slots_[slot].record == i)
            read_slots_[slot++].record = static_cast<std::uint32_t>(kept);
        refs_[kept++] = std::move(refs_[i]);
    }
    refs_.resize(kept);
    known_.rebuild(refs_);
    first_new_ = first_new;
    sorted_refs_.remove_if(from_deprecated_list);
    for (const auto& weak : search_results_)
        if (const auto results = weak.lock())
            results->remove(removed);
    add(names, RefSource::DeprecatedOverride);
}

kolv::Result<void> RefRecords::save_to_file(const std::filesystem::path& dataref_path,
                                            const std::filesystem::path& command_path) const {
    std::vector<std::string_view> datarefs;
    std::vector<std::string_view> commands;
    for (const auto& record : refs_)
        (record->get_value().kind() == RefValue::Kind::Command ? commands : datarefs)
            .push_back(record->get_name());
    std::size_t left_out = 0;
    const std::string dataref_text = lines_of(datarefs, left_out);
    const std::string command_text = lines_of(commands, left_out);
    if (left_out > 0)
        TWK_WARN("Left ", left_out, " names holding a line break out of the last-run files");
    const std::array<kolv::FileText, 2> files{
        {{dataref_path, dataref_text}, {command_path, command_text}}};
    return kolv::replace_files(files);
}

} // namespace twk
