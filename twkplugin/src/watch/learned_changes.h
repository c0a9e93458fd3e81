// Finding what a user's action changed: first, for a while, every record that changes by itself
// is noted; then only what changes after that, and did not change while learning, is listed.
#pragma once

#include "twkcommon/src/search/ref.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace twk {

class LearnedChanges {
public:
    // Learns over these records for period seconds of the frame clock, from clock; now is the
    // records' own clock, for their change times.
    LearnedChanges(std::span<const std::shared_ptr<RefRecord>> records, TimePoint now, double clock,
                   double period);

    // One pass: while learning, notes the records that changed; the first pass past the period
    // takes the values that later changes are told by.
    void pass(TimePoint now, double clock);
    bool learning() const { return !acting_since_; }
    // Seconds still to learn, never below 0.
    double seconds_left(double clock) const;
    // How many records change by themselves.
    std::size_t restless() const { return restless_; }

    // Appends the records that changed since learning ended and not while learning, the newest
    // change first; none while learning.
    void changed(std::vector<std::shared_ptr<RefRecord>>& out) const;

private:
    struct Entry {
        std::shared_ptr<RefRecord> record;
        // Empty for records without a value (commands, deprecated names).
        std::optional<DatarefValue> value;
        bool restless = false;
    };

    // Whether the record holds another value than taken, or changed after since.
    static bool moved(const Entry& entry, TimePoint since);
    void take_values();

    std::vector<Entry> entries_;
    TimePoint learning_since_;
    double learn_until_;
    std::optional<TimePoint> acting_since_;
    std::size_t restless_ = 0;
};

} // namespace twk
