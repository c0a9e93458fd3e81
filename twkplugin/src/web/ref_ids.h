// Numbers for records that stay the same for the whole run, as clients of the web API keep them.
#pragma once

#include "twkcommon/src/search/ref.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace twk {

class RefIds {
public:
    // Takes in the collection's records: new ones get the next numbers, gone ones lose theirs.
    // Records join only at the end, so the last one seen tells whether any left.
    void sync(const std::vector<std::shared_ptr<RefRecord>>& records);

    // Null for a number never given or whose record is gone.
    std::shared_ptr<RefRecord> find(std::uint64_t id) const;
    std::uint64_t id_of(const RefRecord& record) const;
    // The number of the dataref (or command) with exactly this name; 0 when there is none.
    std::uint64_t find_dataref(std::string_view name) const;
    std::uint64_t find_command(std::string_view name) const;
    // Every dataref's number (commands apart), in the order given.
    const std::vector<std::uint64_t>& datarefs() const { return datarefs_; }
    const std::vector<std::uint64_t>& commands() const { return commands_; }

private:
    void add(const std::shared_ptr<RefRecord>& record);

    // Number n is by_id_[n - 1]; records are held so that the names keyed below stay valid.
    std::vector<std::shared_ptr<RefRecord>> by_id_;
    std::unordered_map<const RefRecord*, std::uint64_t> ids_;
    std::unordered_map<std::string_view, std::uint64_t> dataref_names_;
    std::unordered_map<std::string_view, std::uint64_t> command_names_;
    std::vector<std::uint64_t> datarefs_;
    std::vector<std::uint64_t> commands_;
    std::size_t seen_size_ = 0;
    const RefRecord* seen_last_ = nullptr;
};

} // namespace twk
