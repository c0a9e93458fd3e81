// HistoryPlot: the frame, the time marks, the line (one column of the plot at a time) and the
// axis labels.
#include "twkplugin/src/ui/history_plot.h"

#include "kolv/src/xplane_ui/draw_basic.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace twk {

namespace {

constexpr kolv::Color3f BACKGROUND{0.08f, 0.09f, 0.11f};
constexpr kolv::Color3f GRID{0.25f, 0.27f, 0.30f};
constexpr kolv::Color3f LINE{0.34f, 0.71f, 0.91f};
constexpr kolv::Color3f LABEL{0.70f, 0.72f, 0.75f};
// Room below the plot area for the time axis's labels.
constexpr float LABEL_ROOM = 14.0f;
constexpr float MARGIN = 3.0f;

} // namespace

HistoryPlot::HistoryPlot(std::shared_ptr<const History> history) : history_(std::move(history)) {}

void HistoryPlot::set_history(std::shared_ptr<const History> history) {
    history_ = std::move(history);
    if (held_)
        held_ = *history_;
}

void HistoryPlot::set_paused(bool paused) {
    if (paused && !held_)
        held_ = *history_;
    else if (!paused)
        held_.reset();
}

void HistoryPlot::draw(kolv::Rect) {
    const kolv::RectF bounds = bounds_.cast<float>();
    kolv::draw_rect(bounds, BACKGROUND);
    const kolv::RectF area{bounds.left + MARGIN, bounds.top - MARGIN, bounds.right - MARGIN,
                           bounds.bottom + LABEL_ROOM};
    if (area.right <= area.left || area.top <= area.bottom)
        return;
    const float width = area.right - area.left;
    for (double t = 0; t <= History::SPAN_SECONDS; t += TICK_SECONDS) {
        const float x = area.left + static_cast<float>(t / History::SPAN_SECONDS) * width;
        kolv::draw_line(x, area.top, x, area.bottom, GRID);
    }
    kolv::draw_line(area.left, area.bottom, area.right, area.bottom, GRID);
    draw_line_of_samples(area, shown());
    if (!oldest_label_) {
        oldest_label_ = kolv::MAIN_FONT.render_string("-60s");
        now_label_ = kolv::MAIN_FONT.render_string("0s");
    }
    const float label_top = area.bottom - 1;
    oldest_label_->render(LABEL, area.left, label_top);
    now_label_->render(LABEL, area.right - now_label_->width(), label_top);
}

void HistoryPlot::draw_line_of_samples(kolv::RectF area, const History& history) const {
    const auto range = history.range();
    if (history.empty() || !range)
        return;
    const float width = area.right - area.left;
    const double end = history.newest().time;
    const double start = end - History::SPAN_SECONDS;
    // A flat line sits in the middle; otherwise the range fills the height.
    const double spread = range->maximum - range->minimum;
    const float height = area.top - area.bottom;
    const auto y_of = [&](double v) {
        if (!(spread > 0))
            return area.bottom + height / 2;
        return area.bottom + static_cast<float>((v - range->minimum) / spread) * height;
    };
    // Many samples share a pixel column: each column adds its lowest and highest point, in the
    // order the line went, so a minute of frames is one strip of a few hundred points.
    const auto columns = static_cast<std::int64_t>(width);
    std::int64_t column = -1;
    float low = 0, high = 0, first = 0, last = 0;
    points_.clear();
    const auto end_column = [&] {
        if (column < 0)
            return;
        const float x = area.left + static_cast<float>(column);
        const bool rising = first <= last;
        points_.push_back({x, rising ? low : high});
        if (high > low)
            points_.push_back({x, rising ? high : low});
    };
    const auto end_run = [&] {
        end_column();
        kolv::draw_polyline(points_, LINE);
        points_.clear();
        column = -1;
    };
    for (std::size_t i = 0; i < history.size(); ++i) {
        const auto& sample = history[i];
        if (std::isnan(sample.value)) {
            // A gap: the line stops and starts again after it, never reaching to nowhere.
            end_run();
            continue;
        }
        const auto c = std::clamp<std::int64_t>(
            static_cast<std::int64_t>((sample.time - start) / History::SPAN_SECONDS *
                                      static_cast<double>(columns)),
            0, columns);
        const float y = y_of(sample.value);
        if (c != column) {
            end_column();
            column = c;
            low = high = first = y;
        }
        low = std::min(low, y);
        high = std::max(high, y);
        last = y;
    }
    end_run();
}

std::string HistoryPlot::describe() const {
    std::ostringstream os;
    os << "HistoryPlot(" << shown().size() << " samples" << (paused() ? ", paused" : "") << ")";
    return os.str();
}

} // namespace twk
