// Freezes: reading and writing whole values, overwrite counting, and ending freezes whose
// dataref went away.
#include "twkplugin/src/watch/freezes.h"

#include "kolv/src/sim/values.h"
#include "kolv/src/xplog.h"
#include "twkcommon/src/search/ref_info.h"
#include "twkplugin/src/dataref_registry.h"
#include "twkplugin/src/watch/snapshot.h"

#include <algorithm>

namespace twk {

namespace {

// An array read with the host's count checked: at most max elements, never more than the
// buffer holds whatever the host returns.
template <class T, class Read>
std::vector<T> read_array(kolv::sim::DataRef handle, std::size_t max_elements, Read read) {
    // With no buffer and a maximum of 0, the call only asks how many elements there are.
    const int claimed = read(handle, nullptr, 0, 0);
    // A negative count becomes 0 and a large one is cut: a claim of 500 with a limit of 100 gives
    // a buffer of 100.
    const std::size_t n =
        std::min<std::size_t>(claimed > 0 ? static_cast<std::size_t>(claimed) : 0, max_elements);
    std::vector<T> values(n);
    if (n == 0)
        return values;
    const int got = read(handle, values.data(), 0, static_cast<int>(n));
    // The second count is clamped as well: with n at 8, a return of 5 shrinks the result to 5,
    // while 12 leaves it at 8.
    values.resize(std::clamp<std::size_t>(got > 0 ? static_cast<std::size_t>(got) : 0, 0, n));
    return values;
}

} // namespace

std::optional<DatarefValue> read_dataref_value(kolv::sim::DataRef handle, DatarefValue::Kind kind,
                                               std::size_t max_elements) {
    kolv::sim::Values& sim = kolv::sim::values();
    if (handle == nullptr || !sim.is_good(handle))
        return std::nullopt;
    // These three wrappers give the array getters one call shape, so read_array can serve every
    // element type.
    const auto floats = [&](kolv::sim::DataRef h, float* out, int offset, int max) {
        return sim.get_floats(h, out, offset, max);
    };
    const auto ints = [&](kolv::sim::DataRef h, std::int32_t* out, int offset, int max) {
        return sim.get_ints(h, out, offset, max);
    };
    const auto bytes = [&](kolv::sim::DataRef h, std::uint8_t* out, int offset, int max) {
        return sim.get_bytes(h, out, offset, max);
    };
    using K = DatarefValue::Kind;
    // The caller's kind picks the getter, so a freeze that passes its held value's kind gets back
    // a value of the same type to compare.
    switch (kind) {
    case K::Float:
        return DatarefValue{sim.get_float(handle)};
    case K::Double:
        return DatarefValue{sim.get_double(handle)};
    case K::Int:
        return DatarefValue{sim.get_int(handle)};
    case K::FloatArray:
        return DatarefValue{read_array<float>(handle, max_elements, floats)};
    case K::IntArray:
        return DatarefValue{read_array<std::int32_t>(handle, max_elements, ints)};
    case K::Data:
        return DatarefValue{read_array<std::uint8_t>(handle, max_elements, bytes)};
    case K::Ignored:
        break;
    }
    return std::nullopt;
}

void write_dataref_value(kolv::sim::DataRef handle, const DatarefValue& value) {
    kolv::sim::Values& sim = kolv::sim::values();
    // The type held in the variant picks the setter. For arrays the vector's own size is the count
    // written, so elements beyond the held prefix are left alone.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float>)
                sim.set_float(handle, v);
            else if constexpr (std::is_same_v<T, double>)
                sim.set_double(handle, v);
            else if constexpr (std::is_same_v<T, std::int32_t>)
                sim.set_int(handle, v);
            else if constexpr (std::is_same_v<T, std::vector<float>>)
                sim.set_floats(handle, v.data(), 0, static_cast<int>(v.size()));
            else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>)
                sim.set_ints(handle, v.data(), 0, static_cast<int>(v.size()));
            else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>)
                sim.set_bytes(handle, v.data(), 0, static_cast<int>(v.size()));
        },
        value.v);
}

bool Freezes::freeze(const std::shared_ptr<RefRecord>& record) {
    const auto* dataref = record ? record->get_value().as_dataref() : nullptr;
    // A null record leaves dataref null, so the first test also guards the calls on record that
    // follow.
    if (dataref == nullptr || record->is_ignored() || !record->writable())
        return false;
    // Read before the old freeze is removed: if the read fails, a freeze the record already has
    // stays as it was.
    auto held = read_dataref_value(dataref->dataref, dataref->value.kind(), MAX_ELEMENTS);
    if (!held)
        return false;
    // Keeps one freeze per record at most. Freezing again therefore starts with an empty overwrite
    // history and moves the record to the end of the order.
    unfreeze(*record);
    auto freeze = std::make_shared<Freeze>();
    freeze->record = record;
    freeze->held = std::move(*held);
    // The owner the lists or the registry gave the record; otherwise the registry is asked for
    // this handle, as a name found elsewhere first never learnt it.
    const RefInfo* info = record->get_info();
    if (info != nullptr && !info->owner.empty())
        freeze->owner = std::string(info->owner);
    else
        freeze->owner = registered_owner(dataref->dataref).value_or("");
    freezes_.push_back(std::move(freeze));
    return true;
}

void Freezes::unfreeze(const RefRecord& record) {
    // Records are matched by address, not by name, since a dataref and a command may share a name.
    // A freeze removed here lives on while a pass or a caller of active() still holds it.
    std::erase_if(freezes_, [&](const auto& f) { return f->record.get() == &record; });
}

void Freezes::hold_current(const RefRecord& record) {
    for (const auto& freeze : freezes_) {
        if (freeze->record.get() != &record || freeze->ended)
            continue;
        const kolv::sim::DataRef handle = record.get_value().as_dataref()->dataref;
        // Taking over the new value means the next run_frame compares against it and counts no
        // overwrite. If the read fails the held value stays, and ending the freeze is left to
        // run_frame.
        if (auto now_value = read_dataref_value(handle, freeze->held.kind(), MAX_ELEMENTS))
            freeze->held = std::move(*now_value);
    }
}

const Freezes::Freeze* Freezes::find(const RefRecord& record) const {
    const auto it = std::find_if(freezes_.begin(), freezes_.end(),
                                 [&](const auto& f) { return f->record.get() == &record; });
    // The pointer is borrowed from the list: unfreeze(), clear() or freezing the record again can
    // end its life, so it should not be kept across those calls.
    return it == freezes_.end() ? nullptr : it->get();
}

bool Freezes::is_frozen(const RefRecord& record) const {
    const Freeze* freeze = find(record);
    return freeze != nullptr && !freeze->ended;
}

void Freezes::run_frame(double seconds) {
    // A write may run another plug-in's accessor, which may call back into us and unfreeze:
    // the pass works on its own list of the freezes, each kept alive by it.
    const auto pass = freezes_;
    for (const auto& freeze : pass) {
        if (freeze->ended)
            continue;
        // freeze() accepts only records that have a dataref, which is why the pointer is used here
        // without a test.
        const kolv::sim::DataRef handle = freeze->record->get_value().as_dataref()->dataref;
        const auto now_value = read_dataref_value(handle, freeze->held.kind(), MAX_ELEMENTS);
        if (!now_value) {
            // Setting the reason stops further reads and writes, but the entry stays in the list
            // for find() until it is unfrozen or cleared.
            freeze->ended = "The dataref is gone; its freeze ended.";
            TWK_INFO("Freeze of ", freeze->record->get_name(), " ended: the dataref is gone");
            continue;
        }
        // Times are added in frame order, so the oldest is in front. At 12.0 s an overwrite from
        // 11.0 is dropped and one from 11.5 stays.
        while (!freeze->overwrites.empty() && seconds - freeze->overwrites.front() >= 1.0)
            freeze->overwrites.pop_front();
        // Must come before the write below, which would hide the difference. One frame adds at
        // most one entry, however often the value was changed in between, so the count cannot
        // exceed the frames run in that second.
        if (!same_value(*now_value, freeze->held))
            freeze->overwrites.push_back(seconds);
        write_dataref_value(handle, freeze->held);
    }
}

std::string Freezes::status_text(const Freeze& freeze) {
    if (freeze.ended)
        return *freeze.ended;
    // The count is as of the last run_frame, since only that pass drops old entries.
    const std::size_t n = overwrites_per_second(freeze);
    if (n == 0)
        return "Frozen";
    return "Frozen; overwritten " + std::to_string(n) + (n == 1 ? " time" : " times") +
           " in the last second";
}

std::string Freezes::owner_text(const Freeze& freeze) {
    // The owner matters only while something is overwriting the value, so an ended or undisturbed
    // freeze names nobody.
    if (freeze.ended || freeze.owner.empty() || overwrites_per_second(freeze) == 0)
        return "";
    return "Registered by " + freeze.owner + " (not necessarily the writer)";
}

// Ended freezes are left out here although find() still returns them. The shared pointers keep the
// returned freezes alive even if they are unfrozen later.
std::vector<std::shared_ptr<const Freezes::Freeze>> Freezes::active() const {
    std::vector<std::shared_ptr<const Freeze>> out;
    for (const auto& freeze : freezes_)
        if (!freeze->ended)
            out.push_back(freeze);
    return out;
}

} // namespace twk
