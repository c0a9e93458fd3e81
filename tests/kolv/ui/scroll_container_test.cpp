// ScrollContainer and its bar: the scroll arithmetic, click and wheel routing, the clip box from
// the view datarefs, contents moved by whole pixels, a thumb drag through a window with mouse
// capture, and widgets found inside scrolled contents getting their whole press converted.
#include "kolv/src/gl.h"
#include "kolv/src/xplane_ui/pixel_grid.h"
#include "kolv/src/xplane_ui/scroll_container.h"
#include "kolv/src/xplane_ui/widgets/text.h"
#include "kolv/src/xplane_ui/window.h"
#include "tests/kolv/ui/probe_widget.h"
#include "tests/support/log_capture.h"
#include "tests/support_gl/memory_screen.h"
#include "tests/support_gl/recording_gl.h"
#include "xplm/xplm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace kolv;
using ui_test::probe;
using ui_test::ProbeWidget;

namespace {

// Drives a ScrollContainer through its public calls, then through GL drawing, then through a
// Window fed with host mouse events. One rule runs through it: y grows upward, and a screen y
// becomes a content y by subtracting the scroll distance, so distance 250 turns 150 into -100.
// Fixture helpers build a laid-out container around a ProbeWidget, which notes what it receives,
// and scroll_to sets an exact distance. Layout must follow a change of contents before results are
// read. The fake screen, GL recording and log are shared, so SetUp resets them.
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();
// Has no positive counterpart, so a scroll step that simply negated it would overflow.
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();

// Evaluating a response runs the action it may have deferred, and uses the response up; hence the
// move. The result says whether the event was handled.
bool run(UIHandlerResponse response) {
    return std::move(response).evaluate();
}

class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        memory_screen::reset();
        twk_test::clear_recorded_gl_calls();
        twk_test::clear_captured_log();
    }

    // A container over view with leaf contents of the given minimum height, laid out once.
    std::shared_ptr<ScrollContainer> scrolled(Rect view, std::uint32_t height) {
        // Replaces the member on each call, so contents is the leaf of the latest container and an
        // earlier container's leaf is no longer reached through it.
        contents = probe({50, height});
        auto container = ScrollContainer::create();
        container->set_contents(contents);
        container->set_bounds(view);
        container->recompute_layout();
        return container;
    }

    // Exactly d, unclamped: a rectangle as tall as the view is aligned with the view's top.
    static void scroll_to(ScrollContainer& c, std::int32_t d) {
        const Rect b = c.get_bounds();
        // The distance becomes b.top - (b.top - d) = d. A rectangle as tall as the view is wholly
        // visible only when already aligned, so the in-view shortcut cannot leave another distance
        // in place.
        c.scroll_into_view({b.left, b.top - d, b.right, b.bottom - d});
        // A failed ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_EQ(c.scroll_distance(), d);
    }

    std::shared_ptr<ProbeWidget> contents;
};

TEST_F(ScrollTest, StartsEmptyWithTheDefaultMinimumHeight) {
    auto c = ScrollContainer::create();
    ASSERT_NE(c->contents(), nullptr);
    EXPECT_EQ(c->contents()->get_minimum_size(), (Size{0, 0}));
    EXPECT_EQ(c->get_minimum_size(), (Size{0, 100}));
    EXPECT_EQ(c->scroll_distance(), 0);
    EXPECT_TRUE(c->scroll_bar_visible());
    EXPECT_EQ(c->scroll_bar().bounds(), Rect::zero());
    c->set_minimum_height(130);
    EXPECT_EQ(c->get_minimum_size(), (Size{0, 130}));
    EXPECT_FALSE(twk_test::log_contains("view DataRefs"));
}

struct LayoutCase {
    const char* what;
    Rect view;
    std::uint32_t content_height;
    bool bar;
    Rect contents;
    Rect bar_bounds;
    // Content height less view height, such as 1000 - 300 = 700, and 0 where the contents fit.
    std::int32_t max;
};

// A visible bar takes the right 10 boxels, so a 200 wide view leaves the contents 190. The
// contents hang from the view's top and run past its bottom: 300 - 1000 = -700. With the u32
// maximum the bottom stops at I32_MIN and the travel at I32_MAX. A view of width 4 goes wholly to
// the bar and the contents get width 0.
TEST_F(ScrollTest, LayoutGivesTheContentsTheirFullHeightAndTheBarTheRightEdge) {
    const LayoutCase cases[] = {
        {"fits", {0, 300, 200, 0}, 80, false, {0, 300, 200, 0}, Rect::zero(), 0},
        {"no contents", {0, 300, 200, 0}, 0, false, {0, 300, 200, 0}, Rect::zero(), 0},
        {"exactly fits", {0, 300, 200, 0}, 300, false, {0, 300, 200, 0}, Rect::zero(), 0},
        {"taller", {0, 300, 200, 0}, 1000, true, {0, 300, 190, -700}, {190, 300, 200, 0}, 700},
        {"one boxel taller",
         {10, 310, 210, 10},
         301,
         true,
         {10, 310, 200, 9},
         {200, 310, 210, 10},
         1},
        {"a million boxels",
         {0, 300, 200, 0},
         1000000,
         true,
         {0, 300, 190, -999700},
         {190, 300, 200, 0},
         999700},
        // A sum of sizes saturated at the u32 limit must not wrap into "fits".
        {"saturated height",
         {0, 300, 200, 0},
         std::numeric_limits<std::uint32_t>::max(),
         true,
         {0, 300, 190, I32_MIN},
         {190, 300, 200, 0},
         I32_MAX},
        {"narrower than the bar",
         {0, 300, 4, 0},
         1000,
         true,
         {0, 300, 0, -700},
         {0, 300, 4, 0},
         700},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto container = scrolled(c.view, c.content_height);
        EXPECT_EQ(container->scroll_bar_visible(), c.bar);
        EXPECT_EQ(contents->get_bounds(), c.contents);
        EXPECT_EQ(container->scroll_bar().bounds(), c.bar_bounds);
        EXPECT_EQ(container->scroll_distance(), 0);
        // The far end is where the wheel stops.
        container->scroll(0, 0, -I32_MAX);
        EXPECT_EQ(container->scroll_distance(), c.max);
        EXPECT_EQ(container->scroll_bar().scroll_fraction(), c.bar ? 1.0f : 0.0f);
        container->scroll(0, 0, I32_MAX);
        EXPECT_EQ(container->scroll_distance(), 0);
    }
}

// Negative clicks move towards the end of the contents. The steps run on from one another: 3 stays
// at 0, -2 gives 16, -100 would give 816 and stops at 700, 1 goes back to 692. The I32 limits
// check that eight times the clicks saturates instead of wrapping.
TEST_F(ScrollTest, WheelStepsEightBoxelsAndStopsAtBothEnds) {
    auto c = scrolled({0, 300, 200, 0}, 1000);
    struct Step {
        std::int32_t clicks;
        std::int32_t d;
    };
    const Step steps[] = {{3, 0},   {-2, 16},       {0, 16},      {-100, 700},
                          {1, 692}, {I32_MIN, 700}, {I32_MAX, 0}, {-1, 8}};
    for (const Step& s : steps) {
        EXPECT_TRUE(c->scroll(100, 100, s.clicks)) << s.clicks;
        EXPECT_EQ(c->scroll_distance(), s.d) << s.clicks;
        EXPECT_FLOAT_EQ(c->scroll_bar().scroll_fraction(), s.d / 700.0f) << s.clicks;
    }
    // Consumed even where nothing can scroll, and never passed to the contents.
    auto fits = scrolled({0, 300, 200, 0}, 80);
    EXPECT_TRUE(fits->scroll(100, 100, -5));
    EXPECT_EQ(fits->scroll_distance(), 0);
    EXPECT_TRUE(contents->scrolled.empty());
}

// The distance is the fraction of the travel rounded to a whole boxel. Contents 302 high in a 300
// view have a travel of 2: 0.25 gives 0.5, rounded to 1, and 0.24 gives 0.48, rounded to 0.
TEST_F(ScrollTest, ScrollFractionSetsTheDistanceWithinTheTravel) {
    struct Case {
        std::uint32_t content_height;
        float fraction;
        std::int32_t d;
        // Worked out from the rounded distance, so it can differ from the fraction asked for: 1 of
        // 2 is 0.5 after a request for 0.25.
        float bar_fraction;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1000, 0.5f, 350, 0.5f},
        {1000, 0.0f, 0, 0.0f},
        {1000, 1.0f, 700, 1.0f},
        // Half a boxel rounds away from zero.
        {302, 0.25f, 1, 0.5f},
        {302, 0.24f, 0, 0.0f},
        {1000, nan, 0, 0.0f},
        {1000, -1.0f, 0, 0.0f},
        {1000, 2.0f, 700, 1.0f},
        // Contents that fit have no travel: never a negative distance.
        {80, 0.5f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.content_height) + " at " + std::to_string(c.fraction));
        auto container = scrolled({0, 300, 200, 0}, c.content_height);
        container->set_scroll_fraction(c.fraction);
        EXPECT_EQ(container->scroll_distance(), c.d);
        EXPECT_FLOAT_EQ(container->scroll_bar().scroll_fraction(), c.bar_fraction);
    }
}

// The thumb is 20 high, so its middle moves over 300 - 20 = 280 boxels. At y 220 it is (290 - 220)
// / 280 = 0.25 of the way, which is 175 of the 700 travel. Clicks within 10 boxels of either end
// count as the end itself.
TEST_F(ScrollTest, ClickOnTheBarPutsTheThumbsMiddleUnderThePointer) {
    struct Case {
        std::int32_t y;
        std::int32_t d;
    };
    // The bar is (190, 300, 200, 0); the thumb's middle travels from 290 down to 10.
    const Case cases[] = {{290, 0}, {299, 0}, {150, 350}, {10, 700}, {5, 700}, {220, 175}};
    for (const Case& c : cases) {
        auto container = scrolled({0, 300, 200, 0}, 1000);
        // Starting from 100 tells a click that scrolls to 0 from one that does nothing.
        scroll_to(*container, 100);
        UIHandlerResponse response = container->left_click(195, c.y, MouseStatus::Down);
        EXPECT_EQ(response.tag(), UIHandlerResponse::Tag::Deferred) << c.y;
        // Deferred: the container is busy while it routes the click.
        EXPECT_EQ(container->scroll_distance(), 100) << c.y;
        EXPECT_TRUE(run(std::move(response))) << c.y;
        EXPECT_EQ(container->scroll_distance(), c.d) << c.y;
        EXPECT_TRUE(contents->clicks.empty());
    }
}

// A bar 15 high has no room for a 20 high thumb to travel, so the position cannot come from the
// usual division. A press low on the bar gives the end, 1000 - 15 = 985, and one high on it the
// start.
TEST_F(ScrollTest, BarShorterThanTheThumbStillScrollsToEitherEnd) {
    auto c = scrolled({0, 15, 200, 0}, 1000);
    EXPECT_TRUE(run(c->left_click(195, 3, MouseStatus::Down)));
    EXPECT_EQ(c->scroll_distance(), 985);
    EXPECT_TRUE(run(c->left_click(195, 12, MouseStatus::Down)));
    EXPECT_EQ(c->scroll_distance(), 0);
}

struct IntoViewCase {
    const char* what;
    std::int32_t start;
    Rect rect;
    std::int32_t d;
};

// Centring halves the sum of the view's edges less the sum of the rectangle's: (500 + 200) - (100
// + 80) = 520 gives 260. An odd 521 gives 260 too, and -259 gives -129, as integer division drops
// the fraction. Whether a rectangle is in view depends on the current distance: at 300 the view
// shows content 200 down to -100, so a row from 190 to 170 stays put.
TEST_F(ScrollTest, ScrollIntoViewCentresOrAlignsTheTopAndDoesNotClamp) {
    const IntoViewCase cases[] = {
        {"already in view", 0, {0, 480, 300, 460}, 0},
        {"in view while scrolled", 300, {0, 190, 300, 170}, 300},
        {"touching both edges is in view", 0, {0, 500, 300, 200}, 0},
        {"row below the view is centred", 0, {0, 100, 300, 80}, 260},
        {"odd difference rounds toward zero", 0, {0, 100, 300, 79}, 260},
        {"row above the view is centred below the start", 300, {0, 490, 300, 470}, -130},
        {"negative odd difference rounds toward zero", 300, {0, 490, 300, 469}, -129},
        {"as tall as the view aligns its top", 0, {0, 400, 300, 100}, 100},
        {"taller than the view aligns its top", 0, {0, 150, 300, -200}, 350},
        {"centring near the end goes beyond it", 0, {0, -480, 300, -500}, 840},
    };
    for (const IntoViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto container = scrolled({0, 500, 300, 200}, 1000);
        scroll_to(*container, c.start);
        container->scroll_into_view(c.rect);
        EXPECT_EQ(container->scroll_distance(), c.d);
        // The fraction is not clamped either: 840 of 700 reads as 1.2 and -130 as a negative
        // number.
        EXPECT_FLOAT_EQ(container->scroll_bar().scroll_fraction(), c.d / 700.0f);
    }
}

TEST_F(ScrollTest, UnclampedDistancesAreCutBackByTheNextWheelStepOrLayout) {
    auto c = scrolled({0, 500, 300, 200}, 1000);
    scroll_to(*c, -130);
    c->scroll(0, 0, 0);
    EXPECT_EQ(c->scroll_distance(), -130);
    c->scroll(0, 0, -1);
    EXPECT_EQ(c->scroll_distance(), 0);
    scroll_to(*c, 840);
    c->recompute_layout();
    EXPECT_EQ(c->scroll_distance(), 700);
    // recompute_scroll has no lower bound: a distance above the start stays.
    scroll_to(*c, -40);
    c->recompute_layout();
    EXPECT_EQ(c->scroll_distance(), -40);
}

// The maximum falls from 700 to 400 - 300 = 100 and the distance with it. At a height of 200 the
// contents fit: they get the bar's strip back and the distance returns to 0.
TEST_F(ScrollTest, ContentsThatShrinkCutTheDistanceBackAndThenLoseTheBar) {
    auto c = scrolled({0, 300, 200, 0}, 1000);
    c->scroll(0, 0, -100);
    ASSERT_EQ(c->scroll_distance(), 700);
    contents->set_minimum({50, 400});
    c->recompute_layout();
    EXPECT_EQ(c->scroll_distance(), 100);
    EXPECT_FLOAT_EQ(c->scroll_bar().scroll_fraction(), 1.0f);
    EXPECT_EQ(contents->get_bounds(), (Rect{0, 300, 190, -100}));
    contents->set_minimum({50, 200});
    c->recompute_layout();
    EXPECT_EQ(c->scroll_distance(), 0);
    EXPECT_FALSE(c->scroll_bar_visible());
    EXPECT_EQ(c->scroll_bar().scroll_fraction(), 0.0f);
    EXPECT_EQ(contents->get_bounds(), (Rect{0, 300, 200, 0}));
    // The bar's strip keeps its old bounds but, hidden, takes no clicks.
    EXPECT_EQ(c->scroll_bar().bounds(), (Rect{190, 300, 200, 0}));
    // The probe has no click handler here and declines, but the click is noted, which proves it
    // went past the hidden bar.
    EXPECT_FALSE(run(c->left_click(195, 150, MouseStatus::Down)));
    ASSERT_EQ(contents->clicks.size(), 1u);
    EXPECT_EQ(contents->clicks[0].x, 195);
}

TEST_F(ScrollTest, VisibleBoundsAreTheViewInContentSpace) {
    auto c = scrolled({0, 500, 300, 200}, 1000);
    scroll_to(*c, 40);
    EXPECT_EQ(c->get_client_visible_bounds(), (Rect{0, 460, 300, 160}));
    scroll_to(*c, 0);
    EXPECT_EQ(c->get_client_visible_bounds(), (Rect{0, 500, 300, 200}));
}

TEST_F(ScrollTest, ClicksReachTheContentsInContentSpace) {
    auto c = scrolled({0, 300, 200, 0}, 1000);
    scroll_to(*c, 250);
    contents->on_click = [] { return UIHandlerResponse(Handled{}); };
    // On the bar's left edge is not on the bar.
    for (const auto& [x, y] : {std::pair{190, 150}, std::pair{50, 299}, std::pair{189, 1}})
        EXPECT_TRUE(run(c->left_click(x, y, MouseStatus::Down)));
    ASSERT_EQ(contents->clicks.size(), 3u);
    EXPECT_EQ(contents->clicks[0].x, 190);
    // 150 - 250 = -100, and likewise 299 gives 49 and 1 gives -249; x is passed unchanged.
    EXPECT_EQ(contents->clicks[0].y, -100);
    EXPECT_EQ(contents->clicks[1].y, 49);
    EXPECT_EQ(contents->clicks[2].y, -249);
    EXPECT_EQ(c->scroll_distance(), 250);
}

TEST_F(ScrollTest, ClickTargetsAreFoundInContentSpaceButNeverUnderTheBar) {
    auto column = std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical);
    auto first = probe({50, 400});
    // Wider than the view: it reaches under the bar.
    auto second = probe({500, 600});
    // The first child runs from 300 to -100, and the column leaves a gap of 10, which puts the
    // second at -110.
    column->add(first, false, false);
    column->add(second, false, false);
    auto c = ScrollContainer::create();
    c->set_contents(column);
    c->set_bounds({0, 300, 200, 0});
    c->recompute_layout();
    EXPECT_EQ(c->find_click_target(20, 250).widget, first);
    scroll_to(*c, 300);
    // Screen y 50 is content y -250, in the second child (from -110 down to -710).
    EXPECT_EQ(c->find_click_target(20, 50).widget, second);
    EXPECT_EQ(c->find_click_target(195, 50).widget, nullptr);
    // Content y -5: beside the first child, above the second.
    EXPECT_EQ(c->find_click_target(100, 295).widget, nullptr);
}

// No bounds or layout are needed for focus and keys. Stepping past the last widget returns false
// and drops the focus, which lets an enclosing container carry on with its next child; stepping
// back then enters the contents from the end.
TEST_F(ScrollTest, FocusAndKeysPassToTheContents) {
    contents = probe({50, 1000}, true);
    auto c = ScrollContainer::create();
    c->set_contents(contents);
    EXPECT_TRUE(c->accepts_keyboard_focus());
    EXPECT_FALSE(c->has_keyboard_focus());
    EXPECT_TRUE(c->next_keyboard_focus());
    EXPECT_TRUE(contents->focused);
    EXPECT_TRUE(c->has_keyboard_focus());
    EXPECT_TRUE(run(c->key_press(U'x', KeyFlags{KeyFlags::DOWN}, 88)));
    EXPECT_EQ(contents->keys, (std::vector<char32_t>{U'x'}));
    EXPECT_FALSE(c->next_keyboard_focus());
    EXPECT_FALSE(contents->focused);
    EXPECT_TRUE(c->previous_keyboard_focus());
    c->remove_keyboard_focus();
    EXPECT_FALSE(contents->focused);
    c->give_keyboard_focus();
    EXPECT_TRUE(contents->focused);
    // No hover tracking inside.
    EXPECT_EQ(c->handle_cursor(10, 10, true), 0);
    EXPECT_TRUE(contents->cursor_inside.empty());
}

TEST_F(ScrollTest, NewContentsOrMinimumHeightAskForALayoutPass) {
    auto c = scrolled({0, 300, 200, 0}, 1000);
    EXPECT_FALSE(c->has_layout_changed());
    contents->mark_changed();
    EXPECT_TRUE(c->has_layout_changed());
    c->recompute_layout();
    EXPECT_FALSE(c->has_layout_changed());

    auto replacement = probe({50, 2000});
    // Clears the replacement's own change mark, so the change reported below has to come from
    // set_contents.
    replacement->recompute_layout();
    c->set_contents(replacement);
    EXPECT_TRUE(c->has_layout_changed());
    // Setting contents does not place them; the bounds arrive with the next layout, where 300 -
    // 2000 = -1700 is the bottom.
    EXPECT_EQ(replacement->get_bounds(), Rect::zero());
    c->recompute_layout();
    EXPECT_FALSE(c->has_layout_changed());
    EXPECT_EQ(replacement->get_bounds(), (Rect{0, 300, 190, -1700}));

    c->set_minimum_height(130);
    EXPECT_TRUE(c->has_layout_changed());
}

TEST_F(ScrollTest, NullContentsStandForEmptyContents) {
    auto c = scrolled({0, 300, 200, 0}, 1000);
    c->set_contents(nullptr);
    ASSERT_NE(c->contents(), nullptr);
    c->recompute_layout();
    EXPECT_FALSE(c->scroll_bar_visible());
    EXPECT_EQ(c->contents()->get_bounds(), (Rect{0, 300, 200, 0}));
    c->draw({0, 300, 200, 0});
    EXPECT_FALSE(run(c->left_click(50, 50, MouseStatus::Down)));
    EXPECT_EQ(c->find_click_target(50, 50).widget, nullptr);
}

TEST_F(ScrollTest, DescribeShowsTheContentsAndTheDistance) {
    auto c = scrolled({0, 300, 200, 0}, 1000);
    scroll_to(*c, 42);
    EXPECT_EQ(c->describe(), "ScrollContainer { contents: ProbeWidget, scroll_distance: 42 }");
}

// ---- Drawing ----

std::vector<std::string> calls_named(const char* function) {
    std::vector<std::string> out;
    for (const auto& call : twk_test::recorded_gl_calls())
        if (call.function == function)
            out.push_back(call.text());
    return out;
}

// The scissor covers the container's whole box, not just the part asked for: x, y, width and
// height are 0, 100, 300, 300. The contents are shifted up by the distance and the shift is undone
// before the thumb, which is drawn after clipping ends. The rectangle from 350 to 100 reaches them
// as 70 to -180. The thumb's top is 280 / 700 = 0.4 of 280 boxels below 400: 400 - 112 = 288.
TEST_F(ScrollTest, DrawClipsShiftsTheContentsAndDrawsTheThumbUnclipped) {
    auto c = scrolled({0, 400, 300, 100}, 1000);
    scroll_to(*c, 280);
    twk_test::clear_recorded_gl_calls();
    c->draw({0, 350, 300, 100});

    std::vector<std::string> texts = twk_test::recorded_gl_texts();
    const std::vector<std::string> clip_and_shift{"glScissor(0, 100, 300, 300)", "glEnable(3089)",
                                                  "glTranslatef(0, 280, 0)",
                                                  "glTranslatef(-0, -280, 0)", "glDisable(3089)"};
    ASSERT_GE(texts.size(), clip_and_shift.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5), clip_and_shift);
    // The visible rectangle moved into content space.
    EXPECT_EQ(contents->drawn, (std::vector<Rect>{{0, 70, 300, -180}}));

    // Then the thumb, 20 high, 0.4 of the way down the bar's 280-boxel travel: its top at 288.
    const Color3f thumb = get_chrome_colors().scroll_bar_thumb;
    EXPECT_EQ(texts[5], "XPLMSetGraphicsState(0, 0, 0, 0, 1, 0, 0)");
    const twk_test::GlCall colour{"glColor3f", {thumb.r, thumb.g, thumb.b}, {}};
    EXPECT_EQ(texts[6], colour.text());
    const auto vertices = calls_named("glVertex3f");
    ASSERT_FALSE(vertices.empty());
    // A rounded rectangle starts at its centre, here (295, 278), and its second vertex lies on the
    // top edge 4 in from the right: 300 - 4 = 296.
    EXPECT_EQ(vertices.front(), "glVertex3f(295, 278, 0)");
    EXPECT_EQ(vertices[1], "glVertex3f(296, 288, 0)");
}

// Both distances lie outside 0 to 700, where scroll_fraction is below 0 or above 1; used as it is,
// it would put the thumb off the bar, which runs from 400 to 100.
TEST_F(ScrollTest, ThumbStaysOnTheBarForDistancesBeyondTheEnds) {
    for (std::int32_t d : {-200, 900}) {
        auto c = scrolled({0, 400, 300, 100}, 1000);
        scroll_to(*c, d);
        twk_test::clear_recorded_gl_calls();
        c->draw({0, 400, 300, 100});
        for (const auto& call : twk_test::recorded_gl_calls())
            if (call.function == "glVertex3f") {
                EXPECT_LE(call.args[1], 400) << d;
                EXPECT_GE(call.args[1], 100) << d;
            }
    }
}

TEST_F(ScrollTest, ContentsThatFitAreClippedWithoutAThumb) {
    auto c = scrolled({0, 400, 300, 100}, 80);
    twk_test::clear_recorded_gl_calls();
    c->draw({0, 400, 300, 100});
    EXPECT_EQ(twk_test::recorded_gl_texts(),
              (std::vector<std::string>{"glScissor(0, 100, 300, 300)", "glEnable(3089)",
                                        "glTranslatef(0, 0, 0)", "glTranslatef(-0, -0, 0)",
                                        "glDisable(3089)"}));
}

// Where every textured vertex lands in window pixels on grid: each glVertex3f moved by the
// translations in force when it was drawn.
std::vector<double> textured_vertex_rows(const PixelGrid& grid) {
    // Running sum of the vertical translations; the shift and its reverse cancel, so text drawn
    // later would not inherit it.
    double dy = 0;
    bool textured = false;
    std::vector<double> rows;
    for (const auto& call : twk_test::recorded_gl_calls()) {
        // The second argument is the number of texture units, so nonzero means that the vertices
        // after it belong to text.
        if (call.function == "XPLMSetGraphicsState")
            textured = call.args.at(1) != 0;
        else if (call.function == "glTranslatef")
            dy += call.args.at(1);
        else if (call.function == "glVertex3f" && textured)
            rows.push_back((call.args.at(1) + dy) * grid.scale_y + grid.offset_y);
    }
    return rows;
}

// The same text is drawn at eight distances for each of five scales and compared with the drawing
// at 300. Pixels must be whole, and the shift between two drawings must be the difference of the
// rounded pixel distances. At scale 1.5, 303 is 454.5, rounded to 455, and 300 is 450, so the rows
// move by 5 and not 4.5.
TEST_F(ScrollTest, ScrolledTextLandsOnWholePixelsAtEveryUiScale) {
    ui_test::ensure_main_font();
    auto text = std::make_shared<TextWidget>();
    text->set_text("Scrolled 0.625 |Il");
    // The text at content y -110, in view for distances from about 230 to 500.
    auto column = std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical);
    // This spacer ends at 400 - 500 = -100 and the gap of 10 puts the text at -110.
    column->add(probe({50, 500}), false, false);
    column->add(text, false, false);
    column->add(probe({50, 1000}), false, false);
    auto c = ScrollContainer::create();
    c->set_contents(column);
    c->set_bounds({0, 400, 300, 100});
    c->recompute_layout();
    for (const float scale : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f}) {
        const PixelGrid grid{scale, scale, 0.0f, 7.0f};
        std::vector<double> reference;
        constexpr std::int32_t REFERENCE = 300;
        for (const std::int32_t d : {REFERENCE, 301, 303, 307, 250, 229, 451, 501}) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << ", distance " << d);
            scroll_to(*c, d);
            twk_test::clear_recorded_gl_calls();
            {
                const PixelGridScope window(grid);
                c->draw(c->get_bounds());
                // draw may move the grid while the contents are drawn, but has to put it back
                // before it returns.
                EXPECT_EQ(current_pixel_grid()->offset_y, grid.offset_y);
            }
            const std::vector<double> rows = textured_vertex_rows(grid);
            ASSERT_FALSE(rows.empty());
            if (d == REFERENCE)
                reference = rows;
            ASSERT_EQ(rows.size(), reference.size());
            // Each distance moves by its nearest whole number of pixels (half a pixel rounds
            // away from zero), so the text is the reference's, moved.
            const double shift = std::round(double(d) * scale) - std::round(REFERENCE * scale);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                ASSERT_NEAR(rows[i], std::round(rows[i]), 1e-3) << i;
                ASSERT_NEAR(rows[i], reference[i] + shift, 1e-3) << i;
            }
        }
    }
}

// The visible rectangle has to follow the shift as drawn, not the distance. At 1.5 a distance of 1
// is 1.5 pixels, drawn as 2, or 4/3 boxels: the view's edges become 398.67 and 98.67, widened
// outward to 399 and 98. A distance of 2 is exactly 3 pixels and needs no widening.
TEST_F(ScrollTest, RowsTheRoundedShiftMovesIntoTheViewAreDrawn) {
    auto column = std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical);
    auto rows = probe({50, 1000});
    column->add(rows, false, false);
    auto c = ScrollContainer::create();
    c->set_contents(column);
    c->set_bounds({0, 400, 300, 100});
    c->recompute_layout();
    struct Case {
        float scale;
        std::int32_t d;
        Rect visible;
    };
    // At 1.5 a distance of 1 is drawn 4/3 boxels up, 3 as 10/3 up: a third of a boxel more comes
    // into view at the bottom. At 1.25, 1 is drawn 0.8 boxels up: a fifth more at the top.
    const Case cases[] = {{1.0f, 3, {0, 397, 50, 97}},
                          {1.5f, 1, {0, 399, 50, 98}},
                          {1.5f, 3, {0, 397, 50, 96}},
                          {1.5f, 2, {0, 398, 50, 98}},
                          {1.25f, 1, {0, 400, 50, 99}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << k.scale << ", distance " << k.d);
        scroll_to(*c, k.d);
        rows->drawn.clear();
        const PixelGridScope window(PixelGrid{k.scale, k.scale, 0.0f, 0.0f});
        c->draw(c->get_bounds());
        EXPECT_EQ(rows->drawn, (std::vector<Rect>{k.visible}));
    }
}

struct ViewCase {
    const char* what;
    std::optional<memory_screen::View> view;
    std::string scissor;
};

// The box is 0 to 300 across and 100 to 400 up in boxels, and is turned into pixels by model-view,
// projection and viewport in turn. At scale 2 in a viewport starting at (7, 9) its corner is (0 *
// 2 + 7, 100 * 2 + 9) = (7, 209) and its side 600.
TEST_F(ScrollTest, ScissorBoxFollowsTheHostsMatricesAndViewport) {
    const Rect screen{0, 1080, 1920, 0};
    memory_screen::View moved = memory_screen::scaled_view(screen, 1);
    moved.modelview = memory_screen::translation(-50, 20);
    memory_screen::View wrong_type = memory_screen::scaled_view(screen, 2);
    // The scale of 2 stays in the matrices, so a box of 600 would show that they were used despite
    // their type.
    wrong_type.matrix_types = kolv::sim::TYPE_FLOAT;
    const ViewCase cases[] = {
        {"one pixel per boxel", memory_screen::scaled_view(screen, 1),
         "glScissor(0, 100, 300, 300)"},
        {"UI scale 2", memory_screen::scaled_view({0, 540, 960, 0}, 2),
         "glScissor(0, 200, 600, 600)"},
        {"UI scale 1.5", memory_screen::scaled_view({0, 720, 1280, 0}, 1.5f),
         "glScissor(0, 150, 450, 450)"},
        {"offset viewport", memory_screen::scaled_view(screen, 1, 100, 50),
         "glScissor(100, 150, 300, 300)"},
        {"UI scale 2 in an offset viewport", memory_screen::scaled_view({0, 540, 960, 0}, 2, 7, 9),
         "glScissor(7, 209, 600, 600)"},
        {"model-view translation", moved, "glScissor(-50, 120, 300, 300)"},
        // Without usable view datarefs the boxels are taken as pixels.
        {"no view datarefs", std::nullopt, "glScissor(0, 100, 300, 300)"},
        {"matrices of the wrong type", wrong_type, "glScissor(0, 100, 300, 300)"},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the container is built, because the missing datarefs are logged by the time
        // it has been laid out.
        memory_screen::set_view(c.view);
        twk_test::clear_captured_log();
        auto container = scrolled({0, 400, 300, 100}, 1000);
        EXPECT_EQ(twk_test::log_contains("view DataRefs were not found"),
                  !c.view || c.view->matrix_types != kolv::sim::TYPE_FLOAT_ARRAY);
        twk_test::clear_recorded_gl_calls();
        container->draw({0, 400, 300, 100});
        EXPECT_EQ(calls_named("glScissor"), (std::vector<std::string>{c.scissor}));
    }
}

// The view changes between two draws with no layout in between, so a matrix kept from the first
// would give the old box.
TEST_F(ScrollTest, MatricesAreReadAnewOnEveryDraw) {
    auto c = scrolled({0, 400, 300, 100}, 1000);
    c->draw({0, 400, 300, 100});
    memory_screen::set_view(memory_screen::scaled_view({0, 540, 960, 0}, 2));
    twk_test::clear_recorded_gl_calls();
    c->draw({0, 400, 300, 100});
    EXPECT_EQ(calls_named("glScissor"), (std::vector<std::string>{"glScissor(0, 200, 600, 600)"}));
}

// The outer box spans 100 to 1100 across and 0 to 250 up, the container's 0 to 300 and 100 to 400.
// They share 100 to 300 and 100 to 250, hence (100, 100, 200, 150). Without the intersection the
// contents would show outside the outer box.
TEST_F(ScrollTest, AnEnclosingScissorIsIntersectedAndPutBack) {
    auto c = scrolled({0, 400, 300, 100}, 1000);
    gl::scissor(100, 0, 1000, 250);
    gl::enable(gl::SCISSOR_TEST);
    twk_test::clear_recorded_gl_calls();
    gl::enable(gl::SCISSOR_TEST);
    c->draw({0, 400, 300, 100});
    EXPECT_EQ(calls_named("glScissor"), (std::vector<std::string>{"glScissor(100, 100, 200, 150)",
                                                                  "glScissor(100, 0, 1000, 250)"}));
    // The test was on when draw began, so turning it off would end the enclosing clip too.
    EXPECT_TRUE(calls_named("glDisable").empty());
    EXPECT_TRUE(gl::is_enabled(gl::SCISSOR_TEST));
}

// ---- Through a window, with the host's mouse events ----

class ScrollWindowTest : public ScrollTest {
protected:
    void SetUp() override {
        ScrollTest::SetUp();
        container = scrolled({0, 0, 0, 0}, 1000);
        auto root = std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical);
        root->add(container, true, true);
        window = std::make_unique<Window>();
        window->set_top_level_widget(root);
        window->set_bounds({0, 400, 300, 100});
        // resize_check comes before the layout, so the layout works with the bounds just set.
        window->resize_check();
        window->recompute_layout();
        ASSERT_EQ(container->get_bounds(), (Rect{0, 400, 300, 100}));
        ASSERT_EQ(container->scroll_bar().bounds(), (Rect{290, 400, 300, 100}));
    }

    int click(int x, int y, XPLMMouseStatus status) {
        return memory_screen::click(window->window_id(), x, y, status);
    }

    std::shared_ptr<ScrollContainer> container;
    std::unique_ptr<Window> window;
};

// The press on the bar owns the mouse until release, wherever the pointer goes; x no longer
// matters. From 390, y 250 is 140 of 280, so 350 of 700. y 600 is above the bar and counts as its
// top, and the release at 110 is applied like a drag.
TEST_F(ScrollWindowTest, ThumbDragThatLeavesTheBarKeepsDraggingTheThumb) {
    EXPECT_EQ(click(295, 390, kolv::sim::MOUSE_DOWN), 1);
    EXPECT_EQ(container->scroll_distance(), 0);
    // Over the contents: the thumb follows, the rows below get nothing.
    EXPECT_EQ(click(100, 250, kolv::sim::MOUSE_DRAG), 1);
    EXPECT_EQ(container->scroll_distance(), 350);
    EXPECT_EQ(click(-40, 600, kolv::sim::MOUSE_DRAG), 1);
    EXPECT_EQ(container->scroll_distance(), 0);
    EXPECT_EQ(click(100, 110, kolv::sim::MOUSE_UP), 1);
    EXPECT_EQ(container->scroll_distance(), 700);
    EXPECT_TRUE(contents->clicks.empty());

    // The release ended the drag: the next press on the contents is theirs.
    click(100, 300, kolv::sim::MOUSE_DOWN);
    click(100, 200, kolv::sim::MOUSE_DRAG);
    ASSERT_EQ(contents->clicks.size(), 2u);
    EXPECT_EQ(contents->clicks[0].y, -400);
    EXPECT_EQ(contents->clicks[1].y, -500);
    EXPECT_EQ(contents->clicks[1].status, MouseStatus::Drag);
    EXPECT_EQ(container->scroll_distance(), 700);
}

// The contents shrink to 100 in a view of 300 while the thumb is held, so the bar disappears in
// mid-press. The remaining drag and release are still consumed, but neither scrolls nor falls
// through to the contents that now lie under the pointer.
TEST_F(ScrollWindowTest, ThumbHeldWhileTheBarGoesAwayTouchesNothing) {
    click(295, 250, kolv::sim::MOUSE_DOWN);
    ASSERT_EQ(container->scroll_distance(), 350);
    contents->set_minimum({50, 100});
    contents->mark_changed();
    window->recompute_layout();
    ASSERT_FALSE(container->scroll_bar_visible());
    EXPECT_EQ(click(100, 150, kolv::sim::MOUSE_DRAG), 1);
    EXPECT_EQ(click(100, 150, kolv::sim::MOUSE_UP), 1);
    EXPECT_EQ(container->scroll_distance(), 0);
    EXPECT_TRUE(contents->clicks.empty());
}

TEST_F(ScrollWindowTest, WheelOverTheContainerIsAlwaysConsumed) {
    EXPECT_EQ(memory_screen::wheel(window->window_id(), 100, 300, -3), 1);
    EXPECT_EQ(container->scroll_distance(), 24);
    EXPECT_EQ(memory_screen::wheel(window->window_id(), 100, 300, 5), 1);
    EXPECT_EQ(container->scroll_distance(), 0);
    EXPECT_TRUE(contents->scrolled.empty());
}

// ---- A widget found inside scrolled contents, through a window ----

class NestedClickTest : public ScrollTest {
protected:
    // A column of a child, middle and another child, in a container of that minimum height.
    static std::shared_ptr<ScrollContainer> scrolled_column(std::shared_ptr<Widget> middle,
                                                            std::uint32_t min_height) {
        auto column = std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical);
        column->add(probe({50, 400}), false, false);
        // The second flag stretches the child over the column's width, which gives the target 290
        // and a nested one 280.
        column->add(std::move(middle), false, true);
        column->add(probe({50, 400}), false, false);
        auto c = ScrollContainer::create();
        c->set_contents(column);
        c->set_minimum_height(min_height);
        return c;
    }

    void show(std::shared_ptr<ScrollContainer> outer) {
        auto root = std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical);
        root->add(std::move(outer), true, true);
        window = std::make_unique<Window>();
        window->set_top_level_widget(root);
        window->set_bounds({0, 400, 300, 100});
        window->resize_check();
        // Nested containers take a pass each to hand their contents new bounds.
        for (int pass = 0; pass < 4 && window->has_layout_changed(); ++pass)
            window->recompute_layout();
    }

    int click(int x, int y, XPLMMouseStatus status) {
        return memory_screen::click(window->window_id(), x, y, status);
    }

    using Click = ProbeWidget::Click;

    std::shared_ptr<ProbeWidget> target = probe({50, 600});
    std::unique_ptr<Window> window;
};

// Each event is converted with the distance at its own moment. At 450, y 300 becomes -150 and 150
// becomes -300; two wheel clicks add 16, and the same pointer position becomes 150 - 466 = -316. A
// drag at y 600 lies outside the window and still arrives, as 134.
TEST_F(NestedClickTest, PressDragAndReleaseReachTheTargetInContentSpace) {
    auto outer = scrolled_column(target, 100);
    show(outer);
    ASSERT_EQ(target->get_bounds(), (Rect{0, -10, 290, -610}));
    scroll_to(*outer, 450);
    target->on_click = [] { return UIHandlerResponse(Handled{}); };
    EXPECT_EQ(click(20, 300, kolv::sim::MOUSE_DOWN), 1);
    EXPECT_EQ(click(40, 150, kolv::sim::MOUSE_DRAG), 1);
    // Scrolled while the button is held: later events use the distance of their moment.
    EXPECT_EQ(memory_screen::wheel(window->window_id(), 100, 300, -2), 1);
    ASSERT_EQ(outer->scroll_distance(), 466);
    EXPECT_EQ(click(40, 150, kolv::sim::MOUSE_DRAG), 1);
    // Dragged out of the window, released elsewhere: still the target's, still converted.
    EXPECT_EQ(click(-40, 600, kolv::sim::MOUSE_DRAG), 1);
    EXPECT_EQ(click(60, 200, kolv::sim::MOUSE_UP), 1);
    EXPECT_EQ(target->clicks, (std::vector<Click>{{20, -150, MouseStatus::Down},
                                                  {40, -300, MouseStatus::Drag},
                                                  {40, -316, MouseStatus::Drag},
                                                  {-40, 134, MouseStatus::Drag},
                                                  {60, -266, MouseStatus::Up}}));
}

// The distances add up along the way: 200 - 300 - 500 = -600. Moving the inner container to 550
// and then the outer to 310 in mid-press changes the same pointer position from -650 to -700 and
// -710, so a conversion stored at the press would give wrong numbers.
TEST_F(NestedClickTest, EveryContainerOnTheWayConvertsWithItsOwnDistance) {
    auto inner = scrolled_column(target, 200);
    auto outer = scrolled_column(inner, 100);
    show(outer);
    // The inner view is in the outer contents, the target in the inner ones.
    ASSERT_EQ(inner->get_bounds(), (Rect{0, -10, 290, -210}));
    // Two bars have each taken 10 from the width. The inner contents start at -10, so 400 and the
    // gap put the target at -420.
    ASSERT_EQ(target->get_bounds(), (Rect{0, -420, 280, -1020}));
    scroll_to(*outer, 300);
    scroll_to(*inner, 500);
    // Screen y 200: outer content -100, inner content -600.
    click(20, 200, kolv::sim::MOUSE_DOWN);
    click(30, 150, kolv::sim::MOUSE_DRAG);
    scroll_to(*inner, 550);
    click(30, 150, kolv::sim::MOUSE_DRAG);
    scroll_to(*outer, 310);
    click(30, 150, kolv::sim::MOUSE_UP);
    EXPECT_EQ(target->clicks, (std::vector<Click>{{20, -600, MouseStatus::Down},
                                                  {30, -650, MouseStatus::Drag},
                                                  {30, -700, MouseStatus::Drag},
                                                  {30, -710, MouseStatus::Up}}));
}

} // namespace
