// History: the ring of samples and its summaries; which records give a number to plot.
#include "twkplugin/src/watch/history.h"

#include "twkcommon/src/search/ref.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace twk {

std::optional<double> plotted_value(const RefRecord& record, std::size_t element) {
    const auto* dataref = record.get_value().as_dataref();
    if (dataref == nullptr)
        return std::nullopt;
    return std::visit(
        [&](const auto& v) -> std::optional<double> {
            using T = std::decay_t<decltype(v)>;
            // A scalar ignores element; for arrays it is the index to plot.
            if constexpr (std::is_arithmetic_v<T>)
                return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, std::vector<float>> ||
                               std::is_same_v<T, std::vector<std::int32_t>>) {
                if (element < v.size())
                    return static_cast<double>(v[element]);
                return std::nullopt;
            } else
                return std::nullopt;
        },
        dataref->value.v);
}

// Decided by kind alone, so an array too short for the chosen element is still plottable while
// plotted_value gives none for it.
bool plottable(const RefRecord& record) {
    const auto* dataref = record.get_value().as_dataref();
    if (dataref == nullptr)
        return false;
    using K = DatarefValue::Kind;
    const K kind = dataref->value.kind();
    return kind != K::Data && kind != K::Ignored;
}

void History::add(double time, double value) {
    if (count_ > 0 && time < newest().time)
        clear();
    // Infinities become NaN as well, so range() and latest() need only test for NaN.
    if (!std::isfinite(value))
        value = std::numeric_limits<double>::quiet_NaN();
    // Frames faster than the ring holds a minute of: the newest sample moves on until it is a
    // step past the one before, so the ring always covers the whole span.
    constexpr double MIN_STEP = SPAN_SECONDS / static_cast<double>(CAPACITY - 2);
    // The step is 60 / 4094, about 0.0147 seconds. At 144 frames a second, samples at 0 and 0.0069
    // are followed by 0.0139 and then 0.0208, both replacing the newest; 0.0278 is appended, as
    // 0.0208 is now a full step past 0.
    if (count_ > 1 && newest().time - (*this)[count_ - 2].time < MIN_STEP) {
        ring_[(first_ + count_ - 1) % CAPACITY] = {time, value};
        return;
    }
    // The 4095 samples left still have 4094 gaps of at least one step, so dropping the oldest
    // keeps the whole minute.
    if (count_ == CAPACITY) {
        first_ = (first_ + 1) % CAPACITY;
        --count_;
    }
    ring_[(first_ + count_) % CAPACITY] = {time, value};
    ++count_;
    // A sample exactly 60 seconds old stays, and the newest one is kept however long the pause
    // before it.
    while (count_ > 1 && time - (*this)[0].time > SPAN_SECONDS) {
        first_ = (first_ + 1) % CAPACITY;
        --count_;
    }
}

void History::clear() {
    first_ = 0;
    count_ = 0;
}

std::optional<History::Range> History::range() const {
    std::optional<Range> out;
    for (std::size_t i = 0; i < count_; ++i) {
        const double v = (*this)[i].value;
        if (std::isnan(v))
            continue;
        if (!out)
            out = Range{v, v};
        out->minimum = std::min(out->minimum, v);
        out->maximum = std::max(out->maximum, v);
    }
    return out;
}

std::optional<double> History::latest() const {
    // Searches back from the newest sample, so a gap at the end yields the last finite value
    // before it.
    for (std::size_t i = count_; i > 0; --i)
        if (const double v = (*this)[i - 1].value; !std::isnan(v))
            return v;
    return std::nullopt;
}

} // namespace twk
