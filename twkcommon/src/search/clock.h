// The steady clock that records, change filters and searches read.
#pragma once

#include <atomic>
#include <chrono>

namespace twk {

// std::chrono::steady_clock, with one seam: a test may answer every read itself, so that a
// check can stand on either side of a moment that matters (the end of a change's ten seconds).
struct Clock {
    using duration = std::chrono::steady_clock::duration;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::steady_clock::time_point;
    static constexpr bool is_steady = true;

    using Source = time_point (*)();

    static time_point now() noexcept {
        const Source source = source_.load(std::memory_order_acquire);
        return source != nullptr ? source() : std::chrono::steady_clock::now();
    }

    // Every read answers source from now on (nullptr: the steady clock); gives the one before.
    static Source set_source(Source source) noexcept {
        return source_.exchange(source, std::memory_order_acq_rel);
    }

private:
    static inline std::atomic<Source> source_{nullptr};
};

using TimePoint = Clock::time_point;

// Holds every read of the clock at the moment it was made, while it lives, so that all that is
// worked out in its scope sees one instant; it gives back the clock it found. Main thread only.
class ClockFreeze {
public:
    ClockFreeze() noexcept : previous_at_(at_) {
        at_ = Clock::now();
        previous_ = Clock::set_source(&frozen);
    }
    ~ClockFreeze() {
        at_ = previous_at_;
        Clock::set_source(previous_);
    }
    ClockFreeze(const ClockFreeze&) = delete;
    ClockFreeze& operator=(const ClockFreeze&) = delete;

private:
    static TimePoint frozen() { return at_; }

    static inline TimePoint at_{};
    TimePoint previous_at_;
    Clock::Source previous_ = nullptr;
};

} // namespace twk
