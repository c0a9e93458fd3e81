// The followed values: one read a push for every socket, the comparing on the server's thread.
#include "twkplugin/src/web/value_feed.h"

#include "twkplugin/src/watch/freezes.h"
#include "twkweb/src/rules.h"

#include <cmath>

namespace twk {

using nlohmann::json;

// Turns followed dataref values into the JSON messages sockets get. ValueFeed counts the followers
// of each dataref and gives it a slot; read fills one buffer with an entry per slot, and each
// SocketFeed picks the entries its plan names and sends those whose text changed. Slots are used
// again, so every entry carries the dataref's id, and a plan's entry counts only where both ids
// agree. Numbers that are not finite become null, as JSON has no form for them.
json number_json(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

json value_json(const DatarefValue& value, std::span<const std::size_t> indices) {
    return std::visit(
        [&](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                return number_json(static_cast<double>(v));
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
                // The bytes go out whole; indices have an effect on number arrays only.
                return twkweb::base64_encode(
                    std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
            } else if constexpr (std::is_same_v<T, DatarefValue::Ignored>) {
                return nullptr;
            } else {
                json out = json::array();
                const auto element = [](auto e) {
                    return std::is_same_v<decltype(e), float> ? number_json(static_cast<double>(e))
                                                              : json(e);
                };
                if (indices.empty()) {
                    for (auto e : v)
                        out.push_back(element(e));
                } else {
                    // An index past the end gives null rather than being skipped, so the answer
                    // lines up with the request: indices 0 and 9 of a four-element array give the
                    // first element and null.
                    for (std::size_t i : indices)
                        out.push_back(i < v.size() ? element(v[i]) : json(nullptr));
                }
                return out;
            }
        },
        value.v);
}

std::uint32_t ValueFeed::follow(std::uint64_t id, std::shared_ptr<RefRecord> record) {
    // A dataref followed already keeps its slot and its record; the record passed in is not used.
    if (auto it = by_id_.find(id); it != by_id_.end()) {
        ++slots_[it->second].users;
        return it->second;
    }
    std::uint32_t slot = static_cast<std::uint32_t>(slots_.size());
    if (free_.empty()) {
        slots_.emplace_back();
    } else {
        // Taking a freed place keeps the buffer from growing as datarefs come and go. slots_
        // itself never shrinks, so the slot numbers in plans stay put.
        slot = free_.back();
        free_.pop_back();
    }
    slots_[slot] = {id, std::move(record), 1};
    by_id_.emplace(id, slot);
    return slot;
}

void ValueFeed::unfollow(std::uint64_t id) {
    const auto it = by_id_.find(id);
    if (it == by_id_.end())
        return;
    Slot& slot = slots_[it->second];
    if (--slot.users > 0)
        return;
    // Clearing the slot lets go of the record and sets the id to 0, so read passes over it. The
    // place goes into free_ before the erase, which ends the iterator that holds it.
    slot = {};
    free_.push_back(it->second);
    by_id_.erase(it);
}

std::optional<std::uint32_t> ValueFeed::slot_of(std::uint64_t id) const {
    const auto it = by_id_.find(id);
    if (it == by_id_.end())
        return std::nullopt;
    return it->second;
}

std::shared_ptr<const ValueFeed::Values> ValueFeed::read(std::vector<std::uint64_t>& failed) const {
    // One entry per slot, free ones included, so that a slot number is also the index here.
    // Skipped slots keep id 0 and no value.
    auto values = std::make_shared<Values>(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        const auto* d = slot.record ? slot.record->get_value().as_dataref() : nullptr;
        if (d == nullptr)
            continue;
        Read& read = (*values)[i];
        // The id is set even when the read then fails, leaving an entry with an id and no value.
        read.id = slot.id;
        read.value = read_dataref_value(d->dataref, d->value.kind(), MAX_VALUE_ELEMENTS);
        if (!read.value)
            failed.push_back(slot.id);
    }
    return values;
}

void SocketFeed::set_plan(std::shared_ptr<const ValueFeed::Plan> plan,
                          const std::vector<std::uint64_t>& resend, bool resend_all) {
    std::unordered_map<std::uint64_t, std::string> kept;
    // The sent texts are put aside by dataref id, because the same dataref may stand at another
    // position in the new plan.
    if (plan_ && !resend_all) {
        for (std::size_t i = 0; i < plan_->size(); ++i)
            if (!sent_[i].empty())
                kept.emplace((*plan_)[i].id, std::move(sent_[i]));
        // Without a kept text the entry starts out empty. A value's JSON is never empty, so the
        // next update sees a difference and sends it.
        for (auto id : resend)
            kept.erase(id);
    }
    plan_ = std::move(plan);
    // sent_ runs parallel to the plan and has to be resized with it. The plan must not be null, as
    // its size is read here.
    sent_.assign(plan_->size(), std::string());
    for (std::size_t i = 0; i < plan_->size(); ++i)
        if (auto it = kept.find((*plan_)[i].id); it != kept.end())
            sent_[i] = std::move(it->second);
}

std::string SocketFeed::update(const ValueFeed::Values& values) {
    std::string out;
    if (!plan_)
        return out;
    for (std::size_t i = 0; i < plan_->size(); ++i) {
        const ValueFeed::Entry& entry = (*plan_)[i];
        // A place read for another dataref belongs to a list this socket no longer has.
        if (entry.slot >= values.size() || values[entry.slot].id != entry.id ||
            !values[entry.slot].value) {
            // Forgetting the text makes the value go out again once it can be read, even if it is
            // the same as before.
            sent_[i].clear();
            continue;
        }
        // Bytes that are not valid UTF-8 are replaced instead of making dump throw.
        std::string text = value_json(*values[entry.slot].value, entry.indices)
                               .dump(-1, ' ', false, json::error_handler_t::replace);
        // Comparing the text rather than the number means a value that stays NaN is sent once as
        // null; NaN is unequal to itself and would otherwise go out at every push.
        if (text == sent_[i])
            continue;
        // The first change opens the message and later ones add a comma, so changes to 7 and 9
        // give a data object like {"7":1.5,"9":null}. With no change nothing is opened, and the
        // closing braces are left off too.
        out += out.empty() ? R"({"type":"dataref_update_values","data":{")" : ",\"";
        out += std::to_string(entry.id);
        out += "\":";
        out += text;
        sent_[i] = std::move(text);
    }
    if (!out.empty())
        out += "}}";
    return out;
}

} // namespace twk
