// A clock the test moves by hand: while it lives, every read of the records' clock answers the
// moment it was last set to (at first, when it was made).
#pragma once

#include "twkcommon/src/search/clock.h"

namespace twk_test {

class ManualClock {
public:
    ManualClock() : previous_(twk::Clock::set_source(&read)) {
        at_ = std::chrono::steady_clock::now();
        start_ = at_;
    }
    ~ManualClock() { twk::Clock::set_source(previous_); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // The clock's answer from now on: this long after the moment the clock was made.
    void set(twk::Clock::duration since_start) { at_ = start_ + since_start; }
    void advance(twk::Clock::duration by) { at_ += by; }
    twk::TimePoint start() const { return start_; }

private:
    static twk::TimePoint read() { return at_; }

    static inline twk::TimePoint at_{};
    twk::TimePoint start_;
    twk::Clock::Source previous_;
};

} // namespace twk_test
