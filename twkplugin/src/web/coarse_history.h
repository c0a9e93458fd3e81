// The last minute of every scalar dataref at a sample a second, kept while web access is on, so
// that the first ask for a dataref's history already has the minute behind it. The datarefs are
// sampled a slice a frame, from the values the collection has read.
#pragma once

#include "twkplugin/src/watch/history.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace twk {

class RefIds;

class CoarseHistory {
public:
    static constexpr std::size_t SAMPLES = 60;
    static constexpr double INTERVAL = History::SPAN_SECONDS / SAMPLES;
    // Datarefs kept at most: about 4 MB.
    static constexpr std::size_t MAX_ROWS = 16'384;

    // Samples the slice of the datarefs due in this frame.
    void run_frame(const RefIds& ids, double clock);
    // The dataref's samples from `after` up to `before`, oldest first, appended to out.
    void samples(std::uint64_t id, double after, double before,
                 std::vector<History::Sample>& out) const;
    std::size_t rows() const { return rows_.size(); }

private:
    struct Row {
        std::array<float, SAMPLES> values;
        // Where in its pass the dataref was sampled, from 0 to 1.
        float phase = 0.0f;
        // The passes whose samples it holds.
        std::uint64_t first_pass = 0;
        std::uint64_t last_pass = 0;
    };
    void sample(const RefIds& ids, std::size_t end);

    std::unordered_map<std::uint64_t, Row> rows_;
    // When each pass began, by pass modulo SAMPLES.
    std::array<double, SAMPLES> pass_times_{};
    std::uint64_t pass_ = 0;
    // The next dataref of this pass, by its place in the ids' list.
    std::size_t next_ = 0;
    bool started_ = false;
};

} // namespace twk
