// The command runs seen while a trace lives: when each began and ended, newest first.
#pragma once

#include "twkcommon/src/search/ref.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace twk {

struct TracedRun {
    std::shared_ptr<RefRecord> record;
    // None for a command already held when the trace began.
    std::optional<TimePoint> begin;
    // None while it is held.
    std::optional<TimePoint> end;
};

class CommandTrace {
public:
    // Runs kept; older ones are dropped.
    static constexpr std::size_t MAX_RUNS = 4000;

    CommandTrace(std::shared_ptr<CommandActivations> activations, TimePoint start);

    // Takes the phases noted since the last call; true when a run was added or ended.
    bool take();
    // Newest first.
    const std::deque<std::shared_ptr<TracedRun>>& runs() const { return runs_; }
    TimePoint start() const { return start_; }

    // "+1.25 s to +2.00 s, held 0.75 s", times from the trace's start; "held" with the time so
    // far while a run has not ended.
    static std::string describe(const TracedRun& run, TimePoint start, TimePoint now);

private:
    std::shared_ptr<CommandActivations> activations_;
    std::shared_ptr<void> token_;
    TimePoint start_;
    std::deque<std::shared_ptr<TracedRun>> runs_;
    // The run each held command is in.
    std::unordered_map<const RefRecord*, std::weak_ptr<TracedRun>> open_;
    std::vector<CommandPhase> phases_;
};

} // namespace twk
