// The clip stack: boxel rectangles projected to window pixels, nested boxes intersected, and the
// scissor state found before the first push put back after the last pop.
#include "kolv/src/gl.h"
#include "kolv/src/xplane_ui/clip.h"
#include "tests/support/log_capture.h"
#include "tests/support_gl/memory_screen.h"
#include "tests/support_gl/recording_gl.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace kolv;

namespace {

// Sets matrices and a viewport on an in-memory screen, then checks the boxes that
// project_to_window_pixels returns or the GL calls that the clip stack makes. Rectangles are given
// as left, top, right, bottom with y pointing up; a PixelBox holds two corners, while glScissor
// takes a corner with width and height. A push intersects its box with the one in force and a pop
// puts the former one back, so calls must pair up, which ClipScope does by its lifetime.
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();

// Screen, recorded calls and captured log are shared by all tests in the process, so each starts
// by clearing them. Tests that set no view rely on one pixel per boxel after the reset.
class ClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        memory_screen::reset();
        twk_test::clear_recorded_gl_calls();
        twk_test::clear_captured_log();
    }
};

struct ProjectionCase {
    const char* what;
    memory_screen::View view;
    RectF rect;
    PixelBox expected;
};

TEST_F(ClipTest, ProjectsBothCornersThroughModelViewProjectionAndViewport) {
    const Rect screen{0, 1080, 1920, 0};
    memory_screen::View moved = memory_screen::scaled_view({0, 540, 960, 0}, 2);
    // Applied in boxels, before the scale: left becomes (10 + 10) * 2 = 40 and bottom (20 - 5) * 2
    // = 30.
    moved.modelview = memory_screen::translation(10, -5);
    // A projection with y pointing down maps the lower-left corner to the top.
    memory_screen::View flipped = memory_screen::scaled_view(screen, 1);
    flipped.projection = memory_screen::ortho(0, 1920, 1080, 0);
    // The projection keeps the corners in the order given: in the flipped case the bottom, 20,
    // lands at 1080 - 20 = 1060, above the top at 1030. Sorting them is left to the clip stack.
    const ProjectionCase cases[] = {
        {"one pixel per boxel",
         memory_screen::scaled_view(screen, 1),
         {10, 50, 30, 20},
         {10, 20, 30, 50}},
        {"UI scale 2",
         memory_screen::scaled_view({0, 540, 960, 0}, 2),
         {10, 50, 30, 20},
         {20, 40, 60, 100}},
        {"offset viewport",
         memory_screen::scaled_view(screen, 1, -200, 300),
         {10, 50, 30, 20},
         {-190, 320, -170, 350}},
        {"translation then scale", moved, {10, 50, 30, 20}, {40, 30, 80, 90}},
        {"desktop not at the origin",
         memory_screen::scaled_view({-1920, 1080, 0, 0}, 1),
         {-100, 50, -40, 20},
         {1820, 20, 1880, 50}},
        {"flipped", flipped, {10, 50, 30, 20}, {10, 1060, 30, 1030}},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        memory_screen::set_view(c.view);
        EXPECT_EQ(project_to_window_pixels(c.rect), c.expected);
    }
}

TEST_F(ClipTest, DegenerateMatricesGiveClampedBoxesNeverWrappedOnes) {
    memory_screen::View zero;
    memory_screen::set_view(zero);
    // w = 0: the division gives NaN, which becomes 0.
    EXPECT_EQ(project_to_window_pixels({10, 50, 30, 20}), (PixelBox{0, 0, 0, 0}));

    memory_screen::View huge = memory_screen::scaled_view({0, 1080, 1920, 0}, 1);
    huge.modelview = memory_screen::translation(0, 0);
    // Element 0 scales x alone, so the left edge goes to -1e31 and the right to 3e31, both far
    // outside 32 bits, while y stays as it was.
    huge.modelview[0] = 1e30f;
    memory_screen::set_view(huge);
    push_clip({-10, 50, 30, 20});
    pop_clip();
    const auto scissors = twk_test::recorded_gl_calls();
    ASSERT_FALSE(scissors.empty());
    ASSERT_EQ(scissors[0].function, "glScissor");
    EXPECT_EQ(scissors[0].args[0], std::numeric_limits<std::int32_t>::min());
    // The edges are clamped to the smallest and largest integer. Their distance does not fit
    // either, so the width is clamped once more.
    EXPECT_EQ(scissors[0].args[2], I32_MAX);
    EXPECT_EQ(scissors[0].args[3], 30);
}

std::vector<std::string> texts() {
    return twk_test::recorded_gl_texts();
}

TEST_F(ClipTest, NestedClipsIntersectAndTheLastPopTurnsTheTestOff) {
    push_clip({0, 400, 300, 100});
    push_clip({100, 500, 200, 200});
    // Disjoint from the inner box: nothing may be drawn.
    push_clip({250, 500, 280, 450});
    pop_clip();
    pop_clip();
    pop_clip();
    // 3089 is GL_SCISSOR_TEST. The second box spans y 200 to 500 and is cut at the first one's
    // top, 400, which leaves a height of 200. The third gets size 0, not a negative one. The last
    // pop sets no box, since the test was off before the first push.
    EXPECT_EQ(texts(), (std::vector<std::string>{"glScissor(0, 100, 300, 300)", "glEnable(3089)",
                                                 "glScissor(100, 200, 100, 200)", "glEnable(3089)",
                                                 "glScissor(250, 450, 0, 0)", "glEnable(3089)",
                                                 "glScissor(100, 200, 100, 200)", "glEnable(3089)",
                                                 "glScissor(0, 100, 300, 300)", "glEnable(3089)",
                                                 "glDisable(3089)"}));
    EXPECT_FALSE(gl::is_enabled(gl::SCISSOR_TEST));
}

TEST_F(ClipTest, AnEnabledOuterScissorIsIntersectedAndRestored) {
    gl::scissor(50, 150, 1000, 1000);
    gl::enable(gl::SCISSOR_TEST);
    twk_test::clear_recorded_gl_calls();
    // This call is the first of the expected texts below; the clip stack's own begin with
    // glScissor.
    gl::enable(gl::SCISSOR_TEST);
    {
        ClipScope outer(RectF{0, 400, 300, 100});
        // Destroyed before the outer one, which gives the pops their order.
        ClipScope inner(RectF{0, 300, 100, 0});
    }
    // The outer scissor covers x 50 to 1050 and y 150 to 1150; cut with x 0 to 300 and y 100 to
    // 400 it leaves 250 by 250 at 50, 150. At the end the box found is put back and the test stays
    // on.
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"glEnable(3089)", "glScissor(50, 150, 250, 250)",
                                        "glEnable(3089)", "glScissor(50, 150, 50, 150)",
                                        "glEnable(3089)", "glScissor(50, 150, 250, 250)",
                                        "glEnable(3089)", "glScissor(50, 150, 1000, 1000)"}));
    EXPECT_TRUE(gl::is_enabled(gl::SCISSOR_TEST));

    // The next outermost push reads the state afresh.
    gl::disable(gl::SCISSOR_TEST);
    twk_test::clear_recorded_gl_calls();
    { ClipScope again(RectF{0, 400, 300, 100}); }
    EXPECT_EQ(texts(), (std::vector<std::string>{"glScissor(0, 100, 300, 300)", "glEnable(3089)",
                                                 "glDisable(3089)"}));
}

TEST_F(ClipTest, AFlippedProjectionStillGivesAPositiveBox) {
    memory_screen::View flipped = memory_screen::scaled_view({0, 1080, 1920, 0}, 1);
    flipped.projection = memory_screen::ortho(0, 1920, 1080, 0);
    memory_screen::set_view(flipped);
    { ClipScope clip(RectF{10, 50, 30, 20}); }
    // The projected edges 1060 and 1030 are put in order: the box starts at 1030 and is 30 high.
    EXPECT_EQ(texts().front(), "glScissor(10, 1030, 20, 30)");
}

TEST_F(ClipTest, HandlesComeFromTheHostAtEachCall) {
    memory_screen::set_view(std::nullopt);
    EXPECT_FALSE(find_view_datarefs());
    // Without the view's datarefs, boxels are taken as pixels one to one.
    EXPECT_EQ(project_to_window_pixels({10, 50, 30, 20}), (PixelBox{10, 20, 30, 50}));
    // Datarefs that appear later are used at once: nothing stale is cached.
    memory_screen::set_view(memory_screen::scaled_view({0, 540, 960, 0}, 2));
    EXPECT_TRUE(find_view_datarefs());
    EXPECT_EQ(project_to_window_pixels({10, 50, 30, 20}), (PixelBox{20, 40, 60, 100}));
}

TEST_F(ClipTest, APopWithoutAPushIsLoggedAndIgnored) {
    pop_clip();
    EXPECT_TRUE(twk_test::log_contains("Clip stack popped more often than pushed"));
    // The stray pop must not reach OpenGL, where it could switch off a scissor that the stack did
    // not set.
    EXPECT_TRUE(texts().empty());
}

} // namespace
