// Pairing begins with ends, and the run texts.
#include "twkplugin/src/watch/command_trace.h"

#include <cstdio>

namespace twk {

namespace {

// Turns a stream of command begin and end phases into runs and words them for display. take()
// drains the noted phases, pairs each end with the run open for that command, and trims the oldest
// runs beyond the limit. describe() gives a run's times relative to the trace's start.
std::string seconds(Clock::duration d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(d).count());
    return text;
}

} // namespace

CommandTrace::CommandTrace(std::shared_ptr<CommandActivations> activations, TimePoint start)
    : activations_(std::move(activations)), token_(activations_ ? activations_->trace() : nullptr),
      start_(start) {}

bool CommandTrace::take() {
    if (!activations_)
        return false;
    phases_.clear();
    activations_->take_phases(phases_);
    bool changed = false;
    for (const CommandPhase& phase : phases_) {
        auto record = phase.record.lock();
        if (!record)
            continue;
        changed = true;
        const auto open = open_.find(record.get());
        std::shared_ptr<TracedRun> run = open == open_.end() ? nullptr : open->second.lock();
        // An end without an open run belongs to a command already held at the start, so it gets a
        // run with no begin.
        if (phase.begin || !run) {
            run = std::make_shared<TracedRun>(TracedRun{record, std::nullopt, std::nullopt});
            runs_.push_front(run);
        }
        if (phase.begin) {
            run->begin = phase.at;
            open_[record.get()] = run;
        } else {
            run->end = phase.at;
            open_.erase(record.get());
        }
    }
    while (runs_.size() > MAX_RUNS) {
        const auto& oldest = runs_.back();
        const auto open = open_.find(oldest->record.get());
        // The command may have begun again since, so its entry is erased only if it still points
        // to the run being dropped.
        if (open != open_.end() && open->second.lock() == oldest)
            open_.erase(open);
        runs_.pop_back();
    }
    return changed;
}

std::string CommandTrace::describe(const TracedRun& run, TimePoint start, TimePoint now) {
    // Without a begin, the hold is counted from the trace's start: an end 0.5 s in reads "before
    // to +0.50 s, held 0.50 s".
    const std::string from = run.begin ? "+" + seconds(*run.begin - start) : "before";
    if (!run.end)
        return from + ", held " + seconds(now - run.begin.value_or(start)) + " so far";
    return from + " to +" + seconds(*run.end - start) + ", held " +
           seconds(*run.end - run.begin.value_or(start));
}

} // namespace twk
