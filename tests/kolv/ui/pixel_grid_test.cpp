// The pixel grid: snapping boxel points to pixel corners, the grid of the window being drawn,
// and translations the grid follows.
#include "kolv/src/xplane_ui/pixel_grid.h"
#include "tests/support_gl/recording_gl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace kolv;

namespace {

struct SnapCase {
    PixelGrid grid;
    float x;
    float y;
};

TEST(PixelGrid, SnapsToTheNearestPixelCorner) {
    const SnapCase cases[] = {
        {{1, 1, 0, 0}, 10.4f, 10.6f},       {{1.5f, 1.5f, 0, 0}, 11.0f, 13.0f},
        {{1.5f, 1.5f, 0.25f, -7}, 3.3f, 2}, {{2, 2, 0, 0}, 10.3f, -10.6f},
        {{2, 2, 1921, 5}, -800.9f, 44.4f},  {{1.25f, 1.25f, 0, 0}, 1e5f, 7},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.grid.scale_x << " " << c.x << " " << c.y);
        const auto [x, y] = c.grid.snap(c.x, c.y);
        // Pixel position is boxel times scale plus offset; the check works in double so that it
        // adds no noticeable rounding of its own.
        const double px = double(x) * c.grid.scale_x + c.grid.offset_x;
        const double py = double(y) * c.grid.scale_y + c.grid.offset_y;
        // The tolerance leaves room for large coordinates: near 1e5 neighbouring floats are about
        // 0.008 apart, which at scale 1.25 is almost 0.01 of a pixel.
        EXPECT_NEAR(px, std::round(px), 1e-2);
        EXPECT_NEAR(py, std::round(py), 1e-2);
        // Snapping may not move a point by more than half a pixel. Boxel 11 at scale 1.5 sits at
        // pixel 16.5, so either neighbour passes.
        EXPECT_LE(std::fabs(x - c.x) * c.grid.scale_x, 0.5f + 1e-3f);
        EXPECT_LE(std::fabs(y - c.y) * c.grid.scale_y, 0.5f + 1e-3f);
    }
}

TEST(PixelGrid, AGridWithoutPixelsLeavesPointsAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A zero, negative or NaN scale, or an offset that is not finite, gives no usable pixel
    // positions; snap then has to return its input exactly.
    for (const PixelGrid& grid : {PixelGrid{0, 0, 0, 0}, PixelGrid{-1, -1, 0, 0},
                                  PixelGrid{nan, nan, 0, 0}, PixelGrid{2, 2, inf, nan}}) {
        const auto [x, y] = grid.snap(10.3f, 20.7f);
        EXPECT_EQ(x, 10.3f);
        EXPECT_EQ(y, 20.7f);
    }
    EXPECT_TRUE(std::isnan(PixelGrid{}.snap(nan, 1)[0]));
}

TEST(PixelGrid, ScopesNestAndPutBackTheGridTheyFound) {
    EXPECT_FALSE(current_pixel_grid().has_value());
    {
        const PixelGridScope outer(PixelGrid{2, 2, 0, 0});
        {
            // An empty scope hides the outer grid instead of inheriting it, and leaving it must
            // bring back the outer grid, not an empty one.
            const PixelGridScope inner(std::nullopt);
            EXPECT_FALSE(current_pixel_grid().has_value());
        }
        ASSERT_TRUE(current_pixel_grid().has_value());
        EXPECT_EQ(current_pixel_grid()->scale_x, 2.0f);
    }
    EXPECT_FALSE(current_pixel_grid().has_value());
}

TEST(PixelGrid, TranslationsMoveTheGridAndAreUndone) {
    twk_test::clear_recorded_gl_calls();
    const PixelGridScope window(PixelGrid{1.5f, 1.5f, 0, 0});
    {
        const TranslationScope scrolled(0, 3);
        // Three boxels up at 1.5 pixels each: boxel 0 now falls half a pixel off the grid.
        EXPECT_FLOAT_EQ(current_pixel_grid()->offset_y, 4.5f);
        // Boxel 0 sits at pixel 4.5 here, so y becomes a third of a boxel up or down, while x is
        // already on a corner and stays.
        const auto [x, y] = current_pixel_grid()->snap(0, 0);
        EXPECT_FLOAT_EQ(y * 1.5f + 4.5f, std::round(y * 1.5f + 4.5f));
        EXPECT_EQ(x, 0.0f);
    }
    EXPECT_EQ(current_pixel_grid()->offset_y, 0.0f);
    const auto calls = twk_test::recorded_gl_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text(), "glTranslatef(0, 3, 0)");
    // The scope is undone by a second, negated translation; negating the zero x gives the -0 in
    // the text.
    EXPECT_EQ(calls[1].text(), "glTranslatef(-0, -3, 0)");
}

TEST(PixelGrid, WholePixelTranslationsMoveByTheNearestWholePixels) {
    using Rounding = TranslationScope::Rounding;
    for (const float scale : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f}) {
        const PixelGridScope window(PixelGrid{scale, scale, 0.5f, 3.0f});
        for (std::int32_t d = -700; d <= 700; ++d) {
            const float pixels = std::round(static_cast<float>(d) * scale);
            // Lives for one iteration, so the grid is back at offset 3 before the next d; a
            // leftover would break the exact comparison below.
            const TranslationScope scrolled(0, static_cast<float>(d), Rounding::WholePixels);
            // The grid by exactly the count: a point between two pixels snaps as it did before.
            ASSERT_EQ(current_pixel_grid()->offset_y, 3.0f + pixels) << scale << " " << d;
            ASSERT_EQ(current_pixel_grid()->offset_x, 0.5f);
            // dy() is the distance really drawn, in boxels: d = 1 at scale 1.25 is 1.25 pixels,
            // rounds to 1, and comes back as 0.8.
            ASSERT_NEAR(scrolled.dy() * scale, pixels, 1e-3) << scale << " " << d;
        }
        EXPECT_EQ(current_pixel_grid()->offset_y, 3.0f);
    }
    // Without a grid there are no pixels to round to.
    twk_test::clear_recorded_gl_calls();
    {
        const TranslationScope scrolled(0, 3, Rounding::WholePixels);
        EXPECT_EQ(scrolled.dy(), 3.0f);
        EXPECT_FALSE(current_pixel_grid().has_value());
    }
    EXPECT_EQ(twk_test::recorded_gl_texts(),
              (std::vector<std::string>{"glTranslatef(0, 3, 0)", "glTranslatef(-0, -3, 0)"}));
}

} // namespace
