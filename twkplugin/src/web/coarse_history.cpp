// The coarse last minute of every scalar dataref.
#include "twkplugin/src/web/coarse_history.h"

#include "twkplugin/src/web/ref_ids.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace twk {

// Spreads the sampling of scalar datarefs over the frames of a pass and keeps the last 60 passes
// in rings. Each frame run_frame works out how far the current pass should be and lets sample
// carry on from next_ up to there. A sample's time isn't stored: samples rebuilds it from the
// start of its pass and the row's phase. The rows and pass_times_ are both indexed by pass modulo
// SAMPLES, so pass_ may move on only once the rest of its pass has been sampled.
void CoarseHistory::sample(const RefIds& ids, std::size_t end) {
    const auto& datarefs = ids.datarefs();
    end = std::min(end, datarefs.size());
    for (; next_ < end; ++next_) {
        const std::uint64_t id = datarefs[next_];
        const auto record = ids.find(id);
        auto it = rows_.find(id);
        if (it == rows_.end()) {
            using K = DatarefValue::Kind;
            const auto* d = record ? record->get_value().as_dataref() : nullptr;
            const K kind = d ? d->value.kind() : K::Ignored;
            // Arrays have their history from the first ask on.
            if ((kind != K::Float && kind != K::Double && kind != K::Int) ||
                rows_.size() >= MAX_ROWS)
                continue;
            // The values before first_pass are only zero fill, and samples never reads them
            // because it starts at first_pass.
            it = rows_.emplace(id, Row{{}, 0.0f, pass_, pass_}).first;
        }
        const auto value = record ? plotted_value(*record, 0) : std::nullopt;
        Row& row = it->second;
        // Pass 60 overwrites the value of pass 0. A missing or non-finite value is stored as NaN,
        // so the ring keeps its place for that pass and no stale number shows through.
        row.values[pass_ % SAMPLES] = value && std::isfinite(*value)
                                          ? static_cast<float>(*value)
                                          : std::numeric_limits<float>::quiet_NaN();
        // Place 3000 of 6000 gives a phase of 0.5. The row has one phase for all its samples, that
        // of the latest.
        row.phase = static_cast<float>(next_) / static_cast<float>(datarefs.size());
        row.last_pass = pass_;
    }
}

void CoarseHistory::run_frame(const RefIds& ids, double clock) {
    const std::size_t count = ids.datarefs().size();
    double& begun = pass_times_[pass_ % SAMPLES];
    // The rows must go along with the pass number, since their first_pass and last_pass count in
    // the old numbering.
    if (started_ && clock < begun) {
        // A clock that went back starts the minute again.
        rows_.clear();
        pass_ = 0;
        started_ = false;
    }
    if (!started_) {
        started_ = true;
        pass_times_[0] = clock;
        next_ = 0;
    } else if (clock - begun >= INTERVAL) {
        // What the last pass did not reach yet goes into it before the next one begins.
        sample(ids, count);
        ++pass_;
        pass_times_[pass_ % SAMPLES] = clock;
        next_ = 0;
    }
    const double done = (clock - pass_times_[pass_ % SAMPLES]) / INTERVAL;
    // With 1000 datarefs and a quarter of the interval gone, the end is 251. The extra one gets
    // the first dataref sampled at the very start of a pass; sample caps the end at the list's
    // size.
    sample(ids, static_cast<std::size_t>(std::ceil(static_cast<double>(count) * done)) + 1);
}

void CoarseHistory::samples(std::uint64_t id, double after, double before,
                            std::vector<History::Sample>& out) const {
    const auto it = rows_.find(id);
    if (it == rows_.end())
        return;
    const Row& row = it->second;
    // In pass 75 the oldest one still held is 16, which makes 60 passes with the current one. The
    // test keeps the unsigned subtraction from wrapping during the first passes.
    const std::uint64_t oldest = pass_ >= SAMPLES - 1 ? pass_ - (SAMPLES - 1) : 0;
    // Stopping at last_pass leaves out the current pass when the dataref's turn in it has not
    // come, as its place in the ring still holds a value from 60 passes ago.
    for (std::uint64_t p = std::max(row.first_pass, oldest); p <= row.last_pass; ++p) {
        const double time = pass_times_[p % SAMPLES] + row.phase * INTERVAL;
        if (time >= before)
            break;
        if (time >= after)
            out.push_back({time, row.values[p % SAMPLES]});
    }
}

} // namespace twk
