// The values socket clients follow: read once a push on the simulator's thread into one flat
// buffer for every socket, then compared and formatted per socket on the server's thread.
#pragma once

#include "twkcommon/src/search/ref.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace twk {

// Arrays and data are read and written up to this many elements.
inline constexpr std::size_t MAX_VALUE_ELEMENTS = 65'536;

// A number as the simulator sends it: null where it is not finite.
nlohmann::json number_json(double v);
// A value as the simulator sends it: numbers, arrays of numbers, data as base64 (as long as
// declared, NUL bytes included); with indices, the dense list of those elements.
nlohmann::json value_json(const DatarefValue& value, std::span<const std::size_t> indices = {});

// The datarefs followed by any socket, each with a place in the buffer a push reads. A place
// stays the dataref's while anyone follows it.
class ValueFeed {
public:
    // What a push read: by place, the dataref read there (0 for a free place) and its value.
    struct Read {
        std::uint64_t id = 0;
        std::optional<DatarefValue> value;
    };
    using Values = std::vector<Read>;
    // One dataref a socket follows: its place, and the indices (none for the whole value).
    struct Entry {
        std::uint64_t id;
        std::uint32_t slot;
        std::vector<std::size_t> indices;
    };
    using Plan = std::vector<Entry>;

    // Counted: a dataref stays followed until as many unfollows.
    std::uint32_t follow(std::uint64_t id, std::shared_ptr<RefRecord> record);
    void unfollow(std::uint64_t id);
    std::optional<std::uint32_t> slot_of(std::uint64_t id) const;
    std::size_t followed() const { return by_id_.size(); }

    // Reads every followed dataref once. The ids whose read failed (their record is gone or the
    // simulator no longer has them) are added to `failed`.
    std::shared_ptr<const Values> read(std::vector<std::uint64_t>& failed) const;

private:
    struct Slot {
        std::uint64_t id = 0;
        std::shared_ptr<RefRecord> record;
        std::size_t users = 0;
    };
    std::vector<Slot> slots_;
    std::unordered_map<std::uint64_t, std::uint32_t> by_id_;
    std::vector<std::uint32_t> free_;
};

// The server thread's side of one socket: what it follows and the text it last sent of each.
class SocketFeed {
public:
    // A new list of what the socket follows; what was sent of each dataref still followed is
    // kept, except for the ids in `resend` (or all of them), whose next value goes out whole.
    void set_plan(std::shared_ptr<const ValueFeed::Plan> plan,
                  const std::vector<std::uint64_t>& resend, bool resend_all);
    // The update message holding what changed since the last one; empty when nothing did.
    std::string update(const ValueFeed::Values& values);

private:
    std::shared_ptr<const ValueFeed::Plan> plan_;
    // By plan entry; empty when nothing was sent.
    std::vector<std::string> sent_;
};

} // namespace twk
