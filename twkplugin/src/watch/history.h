// History: the samples of one number over a span of time, in a ring of fixed size, and what a
// plot needs of them (range, latest, minimum and maximum).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace twk {

// A number to plot from a record: a scalar, or one element of a numeric array; none for byte
// data, arrays too short for the element, and records without a value.
class RefRecord;
std::optional<double> plotted_value(const RefRecord& record, std::size_t element);
// Whether a record's values can be plotted at all.
bool plottable(const RefRecord& record);

class History {
public:
    struct Sample {
        // Seconds on the caller's clock.
        double time;
        // NaN where the value was not finite: the line breaks there.
        double value;
    };

    // Seconds kept behind the newest sample.
    static constexpr double SPAN_SECONDS = 60.0;
    // The ring's size: a minute at 68 frames a second; faster frames share samples.
    static constexpr std::size_t CAPACITY = 4096;

    // A value that is not finite is kept as a gap, never drawn. Samples older than the span
    // behind the newest are dropped; a time that goes backwards starts the history again.
    void add(double time, double value);
    void clear();

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Oldest first.
    const Sample& operator[](std::size_t i) const { return ring_[(first_ + i) % CAPACITY]; }
    const Sample& newest() const { return (*this)[count_ - 1]; }

    struct Range {
        double minimum;
        double maximum;
    };
    // Over the finite samples kept; none when there is none.
    std::optional<Range> range() const;
    std::optional<double> latest() const;

private:
    std::vector<Sample> ring_ = std::vector<Sample>(CAPACITY);
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

} // namespace twk
