// The history plot, by the lines it draws: inside its area, broken at values that are not
// finite, bounded by its width however many samples, and still while paused.
#include "tests/kolv/ui/probe_widget.h"
#include "tests/support_gl/recording_gl.h"
#include "twkplugin/src/ui/history_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using twk::History;
using twk::HistoryPlot;

struct Segment {
    float x1, y1, x2, y2;
};

// The plot line's segments: GL line strips drawn in the line colour, which no grid line uses.
std::vector<Segment> plot_segments() {
    std::vector<Segment> out;
    const auto calls = twk_test::recorded_gl_calls();
    std::vector<double> color;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto& c = calls[i];
        // The colour is GL state that stays until it is set again, so the last one seen applies to
        // the strips begun after it.
        if (c.function == "glColor3f")
            color = c.args;
        // Mode 3 is GL_LINE_STRIP. A blue part of at least 0.9 marks the plot line, and the size
        // check skips a strip begun before any colour was set.
        if (c.function != "glBegin" || c.args.at(0) != 3 || color.size() != 3 || color[2] < 0.9)
            continue;
        // Pairs every vertex with the next, so a strip of n vertices gives n - 1 segments. This
        // counts on the vertices following glBegin directly and stops at the first other call.
        for (std::size_t j = i + 1; j + 1 < calls.size() && calls[j + 1].function == "glVertex3f";
             ++j)
            out.push_back({static_cast<float>(calls[j].args[0]),
                           static_cast<float>(calls[j].args[1]),
                           static_cast<float>(calls[j + 1].args[0]),
                           static_cast<float>(calls[j + 1].args[1])});
    }
    return out;
}

class HistoryPlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_test::ensure_main_font();
        twk_test::clear_recorded_gl_calls();
        plot.set_bounds(BOUNDS);
    }
    std::vector<Segment> draw() {
        // Recorded calls pile up, so they are cleared first: the tests compare one draw with
        // another.
        twk_test::clear_recorded_gl_calls();
        plot.draw(BOUNDS);
        return plot_segments();
    }
    // A minute at 60 samples a second of f(t).
    template <class F> void fill(F f) {
        for (int i = 0; i < 3600; ++i)
            history->add(i / 60.0, f(i / 60.0));
    }

    // In the order left, top, right, bottom: 300 wide and 100 high, with y growing upwards.
    static constexpr kolv::Rect BOUNDS{0, 200, 300, 100};
    // Must stay above plot, which is built from it, since members are initialised in the order
    // they are declared.
    std::shared_ptr<History> history = std::make_shared<History>();
    HistoryPlot plot{history};
};

TEST_F(HistoryPlotTest, AMinuteOfFramesStaysInsideAndCostsAFewLinesAColumn) {
    fill([](double t) { return std::sin(t); });
    const auto segments = draw();
    ASSERT_FALSE(segments.empty());
    // 3600 samples over 300 columns are 12 a column, so a limit of 600 segments holds only if
    // samples are merged.
    EXPECT_LE(segments.size(), 2u * 300u);
    for (const auto& s : segments) {
        for (const float x : {s.x1, s.x2})
            EXPECT_TRUE(x >= BOUNDS.left && x <= BOUNDS.right) << x;
        for (const float y : {s.y1, s.y2})
            EXPECT_TRUE(y >= BOUNDS.bottom && y <= BOUNDS.top) << y;
    }
}

TEST_F(HistoryPlotTest, ValuesThatAreNotFiniteBreakTheLineInsteadOfSpiking) {
    struct Case {
        const char* what;
        double bad;
    };
    for (const Case& c : {Case{"NaN", std::numeric_limits<double>::quiet_NaN()},
                          Case{"infinity", std::numeric_limits<double>::infinity()},
                          Case{"minus infinity", -std::numeric_limits<double>::infinity()}}) {
        SCOPED_TRACE(c.what);
        history->clear();
        // Bad from 20 s to 25 s: a gap of about 25 columns.
        fill([&](double t) { return t >= 20 && t < 25 ? c.bad : std::cos(t); });
        const auto segments = draw();
        ASSERT_FALSE(segments.empty());
        // The line runs from x 3 to 297, so 20.5 s lies at 3 + 294 * 20.5 / 60 = 103.45 and 24.5 s
        // at 123.05. Half a second is left at either end for segments that stop near the gap.
        const float gap_left = 3 + 294.0f * 20.5f / 60;
        const float gap_right = 3 + 294.0f * 24.5f / 60;
        for (const auto& s : segments) {
            // Tests for overlap, so a segment that jumps across the whole gap is caught too.
            EXPECT_FALSE(std::min(s.x1, s.x2) < gap_right && std::max(s.x1, s.x2) > gap_left)
                << s.x1 << " to " << s.x2;
            EXPECT_TRUE(std::isfinite(s.y1) && std::isfinite(s.y2));
            EXPECT_TRUE(s.y1 >= BOUNDS.bottom && s.y1 <= BOUNDS.top) << s.y1;
        }
    }
}

TEST_F(HistoryPlotTest, PausedItDrawsTheSamplesItHadWhilePausedAndFollowsAgainAfter) {
    fill([](double t) { return t; });
    const auto before = draw();
    // The history keeps filling: ten more seconds, falling to -59900, which would change the scale
    // at once if the plot followed.
    plot.set_paused(true);
    for (int i = 0; i < 600; ++i)
        history->add(60 + i / 60.0, -100.0 * i);
    const auto paused = draw();
    ASSERT_EQ(paused.size(), before.size());
    for (std::size_t i = 0; i < paused.size(); ++i)
        EXPECT_EQ(paused[i].y2, before[i].y2) << i;
    plot.set_paused(false);
    EXPECT_NE(draw().back().y2, before.back().y2);
}

TEST_F(HistoryPlotTest, NoSamplesOrAFlatLineDrawSafely) {
    EXPECT_TRUE(draw().empty());
    fill([](double) { return 7.0; });
    const auto segments = draw();
    ASSERT_FALSE(segments.empty());
    // The plot area runs from above the axis labels (100 + 14) to below the margin (200 - 3).
    for (const auto& s : segments) {
        EXPECT_FLOAT_EQ(s.y1, (114.0f + 197.0f) / 2) << "a flat line sits in the middle";
        EXPECT_FLOAT_EQ(s.y2, s.y1);
    }
    // Narrower than the two side margins (2 against 6) and lower than the label strip (10 against
    // 14), so no room is left for the line; the draw just has to return.
    plot.set_bounds({0, 10, 2, 0});
    plot.draw({0, 10, 2, 0});
}

} // namespace
