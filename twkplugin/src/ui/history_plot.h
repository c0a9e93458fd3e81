// HistoryPlot: a line plot of a History over its span, drawn with the toolkit's primitives; it
// can hold still on a copy of the samples while the history goes on filling.
#pragma once

#include "kolv/src/xplane_ui/draw_basic.h"
#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/widgets/leaf_widget.h"
#include "twkplugin/src/watch/history.h"

#include <memory>
#include <optional>
#include <vector>

namespace twk {

class HistoryPlot final : public kolv::LeafWidget {
public:
    static constexpr kolv::Size MINIMUM_SIZE{240, 100};
    // Seconds between the time axis's marks.
    static constexpr double TICK_SECONDS = 10.0;

    explicit HistoryPlot(std::shared_ptr<const History> history);

    // Another history to show (another element of an array); a paused plot holds that one's
    // samples.
    void set_history(std::shared_ptr<const History> history);
    // Paused, the plot shows the samples it had when paused.
    void set_paused(bool paused);
    bool paused() const { return held_.has_value(); }
    // What is drawn: the held copy while paused, the live history otherwise.
    const History& shown() const { return held_ ? *held_ : *history_; }

    kolv::Size get_minimum_size() const override { return MINIMUM_SIZE; }
    void draw(kolv::Rect visible) override;
    std::string describe() const override;

private:
    void draw_line_of_samples(kolv::RectF area, const History& history) const;

    std::shared_ptr<const History> history_;
    std::optional<History> held_;
    // The time axis's labels, made once.
    std::optional<kolv::KOLVFontString> oldest_label_;
    std::optional<kolv::KOLVFontString> now_label_;
    // The points of the line being drawn, kept for their storage.
    mutable std::vector<kolv::PointF> points_;
};

} // namespace twk
