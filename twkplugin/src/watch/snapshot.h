// Snapshot: the values of a result set at one moment, and which of its records differ since.
#pragma once

#include "twkcommon/src/search/ref.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace twk {

// Equal values of the same kind; floats are compared by their bits, so that a value that stays
// NaN is no change (a NaN never equals itself and would otherwise always count as changed).
bool same_value(const DatarefValue& a, const DatarefValue& b);

class Snapshot {
public:
    // The values the records hold now. Records in result order (RefOrder), as a result set keeps
    // them, let old_text find a record by its name.
    static Snapshot take(std::span<const std::shared_ptr<RefRecord>> records);

    // Appends the records whose value is no longer the one taken, in the order taken.
    void changed(std::vector<std::shared_ptr<RefRecord>>& out) const;
    // The value text taken for a record, as the list shows it; none for a record not taken or
    // one without a value (commands, deprecated names).
    std::optional<std::string> old_text(const RefRecord& record) const;

    // Bytes held, for the memory figure of the benchmark.
    std::size_t memory_bytes() const;

private:
    struct Entry {
        std::shared_ptr<RefRecord> record;
        // Empty for records without a value.
        std::optional<DatarefValue> value;
    };

    const Entry* find(const RefRecord& record) const;

    std::vector<Entry> entries_;
};

} // namespace twk
