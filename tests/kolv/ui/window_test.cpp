// Window against a fake host: creation, geometry, resize limits, layout, and how the host's
// callbacks reach the widget tree.
#include "kolv/src/xplane_ui/widgets/button.h"
#include "kolv/src/xplane_ui/window.h"
#include "tests/kolv/ui/probe_widget.h"
#include "tests/support/log_capture.h"
#include "tests/support_gl/memory_screen.h"
#include "xplm/xplm.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kolv;
using ui_test::probe;

namespace {

// Drives a Window against memory_screen, an in-memory host that records window calls as text and
// lets a test fire the callbacks a real host would. Probe widgets at the other end note the
// clicks, keys, scrolls and draws that reach them, so a test can follow an event from host to
// widget and a layout change from widget to host. The usual order is to set the root, run
// resize_check and recompute_layout as one frame, clear the recorded calls and then act. Host
// state and captured log are shared between tests, so both are reset before a test starts.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        memory_screen::reset();
        twk_test::clear_captured_log();
    }

    // A window holding the root, laid out once as the frame driver would.
    static std::unique_ptr<Window> make_window(std::shared_ptr<SingleAxisLayoutContainer> root) {
        auto window = std::make_unique<Window>();
        window->set_top_level_widget(std::move(root));
        window->resize_check();
        window->recompute_layout();
        // Setting the root and the first layout already produce geometry and limit calls. Dropping
        // them here lets a test compare the whole call list with what its own action caused.
        memory_screen::clear_calls();
        return window;
    }

    static std::shared_ptr<SingleAxisLayoutContainer> column() {
        return std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical);
    }
};

TEST_F(WindowTest, CreatesAFloatingWindowWithEveryCallback) {
    Window window;
    const auto& p = memory_screen::window(window.window_id()).shape;
    // Rect is ordered left, top, right, bottom with y growing upwards, so this window is 500 wide
    // and 800 - 500 = 300 high.
    EXPECT_EQ((Rect{p.left, p.top, p.right, p.bottom}), (Rect{0, 800, 500, 500}));
    EXPECT_TRUE(p.visible);
    EXPECT_EQ(p.decoration, kolv::sim::Decoration::RoundRectangle);
    EXPECT_NE(p.refcon, nullptr);
    const kolv::sim::WindowCallbacks& c = p.callbacks;
    EXPECT_TRUE(c.draw && c.mouse_click && c.key && c.cursor && c.mouse_wheel && c.right_click);
    // The right-click callback is present but declines the click by returning 0.
    EXPECT_EQ(c.right_click(window.window_id(), 1, 1, kolv::sim::MOUSE_DOWN, p.refcon), 0);
    Window self_decorated(kolv::sim::Decoration::SelfDecorated);
    EXPECT_EQ(memory_screen::window(self_decorated.window_id()).shape.decoration,
              kolv::sim::Decoration::SelfDecorated);
}

TEST_F(WindowTest, DroppingTheWindowDestroysTheHostWindow) {
    // The id is copied out of the inner scope because the window is gone when the check runs; the
    // fake host keeps its record of a destroyed window, which is what makes the flag readable.
    kolv::sim::WindowId id = nullptr;
    {
        Window window;
        id = window.window_id();
    }
    EXPECT_TRUE(memory_screen::window(id).destroyed);
}

TEST_F(WindowTest, MissingVrDatarefIsReportedOnStandardOutput) {
    // An empty optional means the dataref does not exist, and the float type means it exists but
    // is not the integer the window expects. The value is 1 in both cases, so a window that
    // ignored the failed lookup would take VR to be on.
    const std::pair<std::optional<int>, const char*> cases[] = {
        {std::nullopt, "DataRef not found"}, {kolv::sim::TYPE_FLOAT, "Incorrect DataRef type"}};
    for (const auto& [types, text] : cases) {
        memory_screen::set_vr_dataref(types, 1);
        // Capture has to begin before the constructor runs, since the message is printed while the
        // window is being built.
        testing::internal::CaptureStdout();
        Window window;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("Error opening dataref sim/graphics/VR/enabled: ") + text + "\n");
        // Without the dataref the window behaves as if VR were off.
        auto root = column();
        root->add(probe({100, 50}), false, false);
        memory_screen::clear_calls();
        window.set_top_level_widget(root);
        // The first call is a desktop geometry for the 100 by 50 content. In VR it would have been
        // a change of positioning mode instead.
        EXPECT_EQ(memory_screen::calls().front(), "XPLMSetWindowGeometry(0, 50, 100, 0)");
    }
}

TEST_F(WindowTest, TitleWithANulByteIsRefused) {
    Window window;
    window.set_title("Search");
    // The length 7 is given explicitly because a string_view made from the bare literal would stop
    // at the NUL and hold just "Sea", which is a valid title. The refused title leaves the earlier
    // one in place.
    window.set_title(std::string_view("Sea\0rch", 7));
    EXPECT_EQ(memory_screen::window(window.window_id()).title, "Search");
    EXPECT_TRUE(twk_test::log_contains("Failed to construct string when setting window title"));
}

TEST_F(WindowTest, TopLevelWidgetSizesPinsAndCentresTheWindow) {
    Window window;
    auto root = column();
    root->add(probe({300, 200}), false, false);
    memory_screen::clear_calls();
    window.set_top_level_widget(root);
    // The order matters: the window first takes the content's size at the origin, then minimum and
    // maximum are pinned to that size, and last it is centred. On the 1920 by 1080 screen the left
    // edge is (1920 - 300) / 2 = 810 and the bottom edge (1080 - 200) / 2 = 440.
    EXPECT_EQ(memory_screen::calls(),
              (std::vector<std::string>{"XPLMSetWindowGeometry(0, 200, 300, 0)",
                                        "XPLMSetWindowResizingLimits(300, 200, 300, 200)",
                                        "XPLMSetWindowGeometry(810, 640, 1110, 440)"}));
    // The root already has the final, centred bounds although no resize_check has run yet.
    EXPECT_EQ(root->get_bounds(), (Rect{810, 640, 1110, 440}));
    EXPECT_EQ(window.top_level_widget(), root);
}

TEST_F(WindowTest, CentringIsOnTheMainMonitorNotOnTheDesktop) {
    // A second monitor left of the main one: the desktop spans -1920..1920, its middle is the
    // seam between them.
    memory_screen::set_screen_bounds({-1920, 1080, 1920, 0});
    memory_screen::set_monitors({{0, 1080, 1920, 0}, {-1920, 1080, 0, 0}});
    Window window;
    auto root = column();
    root->add(probe({300, 200}), false, false);
    window.set_top_level_widget(root);
    // Centred on the main monitor, x runs from 810 to 1110. Centring on the whole desktop would
    // give -150 to 150, split across the two monitors.
    EXPECT_EQ(window.get_window_bounds(), (Rect{810, 640, 1110, 440}));
    // A host that lists no monitor: the desktop is the one.
    memory_screen::set_monitors({{0, 10, 0, 10}});
    window.set_window_centered();
    // With the desktop as fallback the middle is (-1920 + 1920) / 2 = 0, so a width of 300 spans
    // -150 to 150. The vertical result is unchanged because the desktop is as high as the main
    // monitor.
    EXPECT_EQ(window.get_window_bounds(), (Rect{-150, 640, 150, 440}));
}

TEST_F(WindowTest, AWindowOpenedOrMovedInVrGoesIntoTheVrMode) {
    memory_screen::set_vr_dataref(kolv::sim::TYPE_INT, 1);
    Window window;
    auto root = column();
    root->add(probe({300, 200}), false, false);
    memory_screen::clear_calls();
    window.set_top_level_widget(root);
    // Mode 5 is the SDK's VR positioning mode, and -1 names no particular monitor. It comes before
    // the VR geometry, which carries a size but no position.
    const std::vector<std::string> into_vr{"XPLMSetWindowPositioningMode(5, -1)",
                                           "XPLMSetWindowGeometryVR(300, 200)"};
    EXPECT_EQ(memory_screen::calls(), into_vr);
    memory_screen::clear_calls();
    // These bounds are 200 by 200, yet the expected calls still ask for 300 by 200: in VR the
    // content's size is used and the requested rectangle has no effect on the host calls.
    window.set_bounds({20, 300, 220, 100});
    EXPECT_EQ(memory_screen::calls(), into_vr);
}

// One way of adding a child to a root, and the limits call it must lead to. The call's numbers are
// minimum width, minimum height, maximum width and maximum height.
struct LimitCase {
    LayoutAxis axis;
    bool expand;
    bool fill;
    const char* limits;
};

TEST_F(WindowTest, ResizeLimitsOpenOnlyWhereAChildStretches) {
    // Expand stretches a child along the container's axis and fill stretches it across. In a
    // column, fill therefore opens the width (maximum 1000000) and expand the height (maximum
    // 100000); in a row the two swap. A direction without stretch keeps its maximum equal to its
    // minimum.
    const LimitCase cases[] = {
        {LayoutAxis::Vertical, false, false, "XPLMSetWindowResizingLimits(100, 50, 100, 50)"},
        {LayoutAxis::Vertical, false, true, "XPLMSetWindowResizingLimits(100, 50, 1000000, 50)"},
        {LayoutAxis::Vertical, true, false, "XPLMSetWindowResizingLimits(100, 50, 100, 100000)"},
        {LayoutAxis::Horizontal, true, false, "XPLMSetWindowResizingLimits(100, 50, 1000000, 50)"},
        {LayoutAxis::Horizontal, false, true, "XPLMSetWindowResizingLimits(100, 50, 100, 100000)"},
    };
    for (const auto& c : cases) {
        Window window;
        auto root = std::make_shared<SingleAxisLayoutContainer>(c.axis);
        root->add(probe({100, 50}), c.expand, c.fill);
        window.set_top_level_widget(root);
        memory_screen::clear_calls();
        window.update_resize_limits();
        EXPECT_EQ(memory_screen::calls(), (std::vector<std::string>{c.limits}));
    }
}

TEST_F(WindowTest, LayoutGrowsATooSmallWindowKeepingItsTopLeftCorner) {
    auto root = column();
    auto child = probe({300, 200});
    root->add(child, true, true);
    auto window = make_window(root);
    window->set_window_size(100, 30);
    // Resizing keeps the top left corner at 810, 640, so 100 by 30 gives right 910 and bottom 640
    // - 30 = 610. That is smaller than the child's minimum of 300 by 200.
    EXPECT_EQ(window->get_window_bounds(), (Rect{810, 640, 910, 610}));

    window->resize_check();
    EXPECT_TRUE(window->has_layout_changed());
    memory_screen::clear_calls();
    // Layout grows the window to the right and downwards: 810 + 300 = 1110 and 640 - 200 = 440.
    // Moving the top left corner would make the window jump under the user.
    window->recompute_layout();
    EXPECT_EQ(memory_screen::calls(),
              (std::vector<std::string>{"XPLMSetWindowGeometry(810, 640, 1110, 440)",
                                        "XPLMSetWindowResizingLimits(300, 200, 1000000, 100000)"}));
    EXPECT_EQ(child->get_bounds(), (Rect{810, 640, 1110, 440}));
    EXPECT_FALSE(window->has_layout_changed());
    // The next frame sees the grown window once, then all is stable.
    window->resize_check();
    // recompute_layout cleared the flag, but the last geometry that resize_check saw was the 100
    // by 30 one. The grown window therefore counts as a change once more; a second layout finds
    // nothing to grow, and the check after it stays quiet.
    EXPECT_TRUE(window->has_layout_changed());
    window->recompute_layout();
    window->resize_check();
    EXPECT_FALSE(window->has_layout_changed());
}

// Content wider and taller than the screen: the window opens on the screen and grows to the
// screen's edges and no further, frame after frame.
TEST_F(WindowTest, LayoutGrowsAWindowOnlyToTheScreensEdge) {
    auto root = column();
    root->add(probe({100'000, 50'000}), true, true);
    auto window = make_window(root);
    // Starting small makes the later size the result of growth in layout and not of how the window
    // was opened.
    window->set_window_size(100, 30);
    // The screen after reset.
    const Rect screen{0, 1080, 1920, 0};
    // Several frames are run because an overshoot could build up: a grown window is seen as
    // changed by the next resize_check, which leads to another layout.
    for (int frame = 0; frame < 3; ++frame) {
        window->resize_check();
        if (window->has_layout_changed())
            window->recompute_layout();
        const Rect b = window->get_window_bounds();
        // Left and top may lie anywhere within the screen, since growth starts from wherever the
        // window opened. Right and bottom must meet the edges exactly.
        EXPECT_GE(b.left, screen.left) << frame;
        EXPECT_LE(b.top, screen.top) << frame;
        EXPECT_EQ(b.right, screen.right) << frame;
        EXPECT_EQ(b.bottom, screen.bottom) << frame;
    }
}

TEST_F(WindowTest, ResizeCheckPassesNewGeometryToTheRoot) {
    auto root = column();
    root->add(probe({10, 10}), false, false);
    auto window = make_window(root);
    EXPECT_FALSE(window->has_layout_changed());
    window->resize_check();
    EXPECT_FALSE(window->has_layout_changed());
    // The geometry is changed through the host and not through Window, as when a user drags an
    // edge. The window learns of it at the next resize_check, which hands the new bounds to the
    // root.
    kolv::sim::screen().set_window_geometry(window->window_id(), 0, 400, 300, 100);
    window->resize_check();
    EXPECT_TRUE(window->has_layout_changed());
    EXPECT_EQ(root->get_bounds(), (Rect{0, 400, 300, 100}));
}

TEST_F(WindowTest, SetBoundsMovesTheWindowAndTheRoot) {
    auto root = column();
    root->add(probe({10, 10}), false, false);
    auto window = make_window(root);
    window->set_bounds({20, 300, 220, 100});
    // The limits follow the content's minimum of 10 by 10 and not the 200 by 200 just requested.
    EXPECT_EQ(memory_screen::calls(),
              (std::vector<std::string>{"XPLMSetWindowGeometry(20, 300, 220, 100)",
                                        "XPLMSetWindowResizingLimits(10, 10, 10, 10)"}));
    EXPECT_EQ(root->get_bounds(), (Rect{20, 300, 220, 100}));
    EXPECT_TRUE(window->has_layout_changed());
}

TEST_F(WindowTest, EnteringAndLeavingVrMoveTheWindow) {
    auto root = column();
    root->add(probe({300, 200}), false, false);
    auto window = make_window(root);
    window->enter_vr();
    EXPECT_EQ(memory_screen::calls(),
              (std::vector<std::string>{"XPLMSetWindowPositioningMode(5, -1)",
                                        "XPLMSetWindowGeometryVR(300, 200)"}));
    memory_screen::clear_calls();
    window->exit_vr();
    // The positioning mode goes back to free placement before any desktop geometry is set. What
    // follows is the same size, pin and centre sequence as for a new top-level widget.
    EXPECT_EQ(memory_screen::calls(),
              (std::vector<std::string>{"XPLMSetWindowPositioningMode(0, 0)",
                                        "XPLMSetWindowGeometry(0, 200, 300, 0)",
                                        "XPLMSetWindowResizingLimits(300, 200, 300, 200)",
                                        "XPLMSetWindowGeometry(810, 640, 1110, 440)"}));
    EXPECT_TRUE(window->has_layout_changed());
}

TEST_F(WindowTest, VisibilityIsTheHosts) {
    Window window;
    EXPECT_TRUE(window.is_visible());
    // The host's record is changed without telling the window, so a visibility flag cached in
    // Window would fail the next check.
    memory_screen::window(window.window_id()).visible = 0;
    EXPECT_FALSE(window.is_visible());
}

// A text-field-like widget, a button that takes no focus, and a second field.
struct Form {
    std::shared_ptr<ui_test::ProbeWidget> field = probe({200, 30}, true);
    std::shared_ptr<ui_test::ProbeWidget> button = probe({80, 30});
    std::shared_ptr<ui_test::ProbeWidget> second_field = probe({200, 30}, true);
    std::shared_ptr<SingleAxisLayoutContainer> root =
        std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical);

    // The order of adding is the order down the column and also the order in which Tab visits the
    // focusable fields.
    Form() {
        root->add(field, false, false);
        root->add(button, false, false);
        root->add(second_field, false, false);
    }
    std::pair<int, int> on_button() const {
        const Rect b = button->get_bounds();
        return {b.left + 5, b.top - 5};
    }
    // In the padding between the first field and the button.
    std::pair<int, int> in_gap() const {
        const Rect b = field->get_bounds();
        return {b.left + 5, b.bottom - 5};
    }
};

TEST_F(WindowTest, ClickInAnEmptyAreaTakesTheHostFocusButFocusesNoWidget) {
    Form form;
    auto window = make_window(form.root);
    const auto [x, y] = form.in_gap();
    // Two outcomes are separate here: the callback returns 0, so the click is not consumed, yet
    // the window takes the host's keyboard focus because the tree has widgets that could use it.
    EXPECT_EQ(memory_screen::click(window->window_id(), x, y, kolv::sim::MOUSE_DOWN), 0);
    EXPECT_EQ(memory_screen::focused_window(), window->window_id());
    EXPECT_FALSE(form.root->has_keyboard_focus());
    // With a widget focused, the empty area leaves the focus where it was.
    form.field->focused = true;
    EXPECT_EQ(memory_screen::click(window->window_id(), x, y, kolv::sim::MOUSE_DOWN), 0);
    EXPECT_TRUE(form.field->focused);
}

TEST_F(WindowTest, ClickInAnEmptyAreaOfAWindowWithoutFocusablesPassesThrough) {
    auto root = column();
    root->add(probe({50, 50}), false, false);
    auto window = make_window(root);
    const Rect r = root->get_bounds();
    // The point is one unit inside the root's bottom right corner. No widget in this tree takes
    // focus, so the window has no reason to claim the keyboard from the host.
    EXPECT_EQ(
        memory_screen::click(window->window_id(), r.right - 1, r.bottom + 1, kolv::sim::MOUSE_DOWN),
        0);
    EXPECT_EQ(memory_screen::focused_window(), nullptr);
}

TEST_F(WindowTest, ClickOnAButtonKeepsTheFieldFocused) {
    Form form;
    auto window = make_window(form.root);
    form.field->focused = true;
    form.button->on_click = [] { return UIHandlerResponse(Handled{}); };
    const auto [x, y] = form.on_button();
    EXPECT_EQ(memory_screen::click(window->window_id(), x, y, kolv::sim::MOUSE_DOWN), 1);
    EXPECT_TRUE(form.field->focused);
    EXPECT_EQ(form.button->clicks.size(), 1u);
}

TEST_F(WindowTest, ClickOnAFocusableWidgetFocusesItBeforeItHearsTheClick) {
    Form form;
    auto window = make_window(form.root);
    form.field->focused = true;
    // The focus is sampled inside the click handler, because a check after the click could not
    // tell which of the two came first.
    bool focused_when_clicked = false;
    form.second_field->on_click = [&] {
        focused_when_clicked = form.second_field->focused;
        return UIHandlerResponse(Handled{});
    };
    const Rect b = form.second_field->get_bounds();
    EXPECT_EQ(
        memory_screen::click(window->window_id(), b.left + 1, b.top - 1, kolv::sim::MOUSE_DOWN), 1);
    EXPECT_TRUE(focused_when_clicked);
    EXPECT_FALSE(form.field->focused);
    EXPECT_EQ(memory_screen::focused_window(), window->window_id());
}

TEST_F(WindowTest, DeferredClickWorkRunsAfterTheTreeIsReleased) {
    auto root = column();
    auto button = probe({80, 30});
    root->add(button, false, false);
    auto window = make_window(root);
    const Rect b = button->get_bounds();
    // The work replaces the whole tree; by then the window must hold nothing of the old one.
    std::weak_ptr<ui_test::ProbeWidget> watch = button;
    bool released_before_work = false;
    button->on_click = [&]() -> UIHandlerResponse {
        // The inner lambda refers to the test's locals by reference and owns no part of the old
        // tree. Capturing the button by value would keep it alive and the weak pointer would not
        // expire.
        return Deferred{[&]() -> UIHandlerResponse {
            auto replacement = column();
            replacement->add(probe({40, 40}), false, false);
            window->set_top_level_widget(replacement);
            released_before_work = watch.expired();
            return Handled{};
        }};
    };
    // The test gives up its own references, so anything still keeping the button alive must be
    // held by the window or by the click in progress. The bounds were copied beforehand for the
    // same reason.
    root.reset();
    button.reset();
    EXPECT_EQ(
        memory_screen::click(window->window_id(), b.left + 5, b.top - 5, kolv::sim::MOUSE_DOWN), 1);
    EXPECT_TRUE(released_before_work);
    EXPECT_EQ(window->top_level_widget()->widget_count(), 1u);
}

TEST_F(WindowTest, ReleaseOutsideAPressAndHoldButtonStillReachesIt) {
    auto root = column();
    auto hold = std::make_shared<ButtonWidget>(ButtonKind::PressAndHold);
    std::vector<bool> actions;
    hold->set_action([&](bool down) -> UIHandlerResponse {
        actions.push_back(down);
        return Handled{};
    });
    hold->set_minimum_size({80, 30});
    auto other = probe({200, 100});
    root->add(hold, false, false);
    root->add(other, false, false);
    auto window = make_window(root);
    const Rect b = hold->get_bounds();
    const Rect o = other->get_bounds();
    const auto id = window->window_id();
    EXPECT_EQ(memory_screen::click(id, b.left + 5, b.top - 5, kolv::sim::MOUSE_DOWN), 1);
    // The point is 150 from the left edge, beyond the 80 wide button and within the other probe.
    // The drag is still handled, because the press captured the pointer for the button, but it
    // adds no entry to the actions.
    EXPECT_EQ(memory_screen::click(id, o.left + 150, o.top - 50, kolv::sim::MOUSE_DRAG), 1);
    EXPECT_EQ(memory_screen::click(id, o.left + 150, o.top - 50, kolv::sim::MOUSE_UP), 1);
    EXPECT_EQ(actions, (std::vector<bool>{true, false}));
    EXPECT_FALSE(hold->pressed());
    EXPECT_TRUE(other->clicks.empty());
    // The capture ends with the release: the next press goes wherever it lands.
    EXPECT_EQ(memory_screen::click(id, o.left + 150, o.top - 50, kolv::sim::MOUSE_DOWN), 0);
    EXPECT_EQ(other->clicks.size(), 1u);
}

TEST_F(WindowTest, UnknownMouseStatusAndNullRefconAreDeclined) {
    Form form;
    auto window = make_window(form.root);
    const auto [x, y] = form.on_button();
    EXPECT_EQ(memory_screen::click(window->window_id(), x, y, 4), 0);
    EXPECT_TRUE(form.button->clicks.empty());
    const auto& p = memory_screen::window(window->window_id()).shape.callbacks;
    // The callbacks are called directly so that a null refcon can be passed. Key and draw return
    // nothing, so for them the evidence is what the probe did or did not record.
    EXPECT_EQ(p.mouse_click(window->window_id(), x, y, kolv::sim::MOUSE_DOWN, nullptr), 0);
    EXPECT_EQ(p.cursor(window->window_id(), x, y, nullptr), 0);
    EXPECT_EQ(p.mouse_wheel(window->window_id(), x, y, 0, 1, nullptr), 0);
    p.key(window->window_id(), 'a', xplm_DownFlag, 'A', nullptr, 0);
    p.draw(window->window_id(), nullptr);
    EXPECT_TRUE(form.button->clicks.empty());
    EXPECT_TRUE(form.button->drawn.empty());
}

TEST_F(WindowTest, AHandlerThatThrowsIsLoggedAndDeclined) {
    Form form;
    auto window = make_window(form.root);
    form.button->on_click = []() -> UIHandlerResponse { throw std::runtime_error("widget broke"); };
    const auto [x, y] = form.on_button();
    // The exception must end inside the callback, as it may not travel into the host that called
    // it. The host sees an ordinary declined click, and the log keeps the exception's text.
    EXPECT_EQ(memory_screen::click(window->window_id(), x, y, kolv::sim::MOUSE_DOWN), 0);
    EXPECT_TRUE(
        twk_test::log_contains("Unexpected error in window mouse click callback: widget broke"));
}

constexpr int TAB = 9;
constexpr int DOWN = xplm_DownFlag;
constexpr int UP = xplm_UpFlag;

TEST_F(WindowTest, TabMovesTheFocusAndWrapsAtTheEnds) {
    Form form;
    auto window = make_window(form.root);
    const auto id = window->window_id();
    // With nothing focused, Tab picks the first focusable widget. The button between the fields
    // takes no focus and is skipped by the later steps, and a key release moves nothing.
    memory_screen::key(id, TAB, DOWN, TAB);
    EXPECT_TRUE(form.field->focused);
    memory_screen::key(id, TAB, UP, TAB);
    EXPECT_TRUE(form.field->focused);
    memory_screen::key(id, TAB, DOWN, TAB);
    EXPECT_TRUE(form.second_field->focused);
    memory_screen::key(id, TAB, DOWN, TAB); // past the end: round to the first field
    EXPECT_TRUE(form.field->focused);
    EXPECT_FALSE(form.second_field->focused);
    memory_screen::key(id, TAB, DOWN | xplm_ShiftFlag, TAB); // before the start: round to the last
    EXPECT_TRUE(form.second_field->focused);
    EXPECT_FALSE(form.field->focused);
    // The window consumes plain Tab and shift-Tab itself, so neither field hears of them.
    EXPECT_TRUE(form.field->keys.empty());
    EXPECT_TRUE(form.second_field->keys.empty());
}

TEST_F(WindowTest, KeysGoToTheFocusedWidgetThenToTheWindowHandler) {
    Form form;
    auto window = make_window(form.root);
    std::vector<std::pair<char32_t, std::uint8_t>> handled_by_window;
    window->set_keyboard_handler([&](char32_t key, KeyFlags flags, std::uint8_t) {
        handled_by_window.emplace_back(key, flags.bits);
        return UIHandlerResponse(Handled{});
    });
    const auto id = window->window_id();
    memory_screen::key(id, 'a', DOWN, 'A'); // nothing focused
    form.field->focused = true;
    memory_screen::key(id, 'b', DOWN, 'B'); // consumed by the field
    form.field->key_handled = false;
    // 0xE9 may begin a UTF-8 sequence, so it is held until the control-Tab below shows otherwise.
    // It is then delivered first and with its own flags: down, without the unknown 0x40 bit and
    // without control.
    memory_screen::key(id, 0xE9, DOWN | 0x40, 'E');            // declined, passed on, flags masked
    memory_screen::key(id, TAB, DOWN | xplm_ControlFlag, TAB); // control-Tab is an ordinary key
    EXPECT_EQ(form.field->keys, (std::vector<char32_t>{U'b', U'\u00E9', U'\t'}));
    EXPECT_EQ(handled_by_window, (std::vector<std::pair<char32_t, std::uint8_t>>{
                                     {U'a', DOWN}, {U'\u00E9', DOWN}, {U'\t', DOWN | 4}}));
}

// Bytes above 127 in consecutive key calls make one character where they are UTF-8, and each
// is its Latin-1 character otherwise; a byte held back is typed at the next frame at the latest.
TEST_F(WindowTest, KeyBytesAreReadAsUtf8WhereTheyMakeItAndAsLatin1Otherwise) {
    Form form;
    auto window = make_window(form.root);
    std::vector<char32_t> passed_on;
    window->set_keyboard_handler([&](char32_t key, KeyFlags, std::uint8_t) {
        passed_on.push_back(key);
        return UIHandlerResponse(Handled{});
    });
    form.field->focused = true;
    const auto id = window->window_id();
    const auto press = [&](unsigned char byte) {
        memory_screen::key(id, byte, DOWN, 0);
        memory_screen::key(id, byte, UP, 0);
    };
    // "é" as its UTF-8 bytes, each a press and a release: one character, its releases apart.
    press(0xC3);
    // The two bytes combine as (0x03 << 6) | 0x29 = 0xE9. The release of the first byte arrives in
    // between and must not break the sequence.
    press(0xA9);
    EXPECT_EQ(form.field->keys, (std::vector<char32_t>{U'\u00E9'}));
    // "é" as its Latin-1 byte: held back, as it could begin a sequence, until the next key.
    form.field->keys.clear();
    press(0xE9);
    EXPECT_TRUE(form.field->keys.empty());
    // 't' is not a continuation byte, so the held 0xE9 is typed as Latin-1 ahead of it and the
    // typing order is kept.
    memory_screen::key(id, 't', DOWN, 'T');
    EXPECT_EQ(form.field->keys, (std::vector<char32_t>{U'\u00E9', U't'}));
    // Or until the next frame.
    form.field->keys.clear();
    press(0xE9);
    // resize_check runs once a frame and also releases a held byte. Without that, a last accented
    // letter would stay unseen until another key came.
    window->resize_check();
    EXPECT_EQ(form.field->keys, (std::vector<char32_t>{U'\u00E9'}));
    EXPECT_TRUE(passed_on.empty());
}

TEST_F(WindowTest, LosingTheHostFocusUnfocusesTheWidget) {
    Form form;
    auto window = make_window(form.root);
    int handler_calls = 0;
    window->set_keyboard_handler([&](char32_t, KeyFlags, std::uint8_t) {
        ++handler_calls;
        return UIHandlerResponse(NotHandled{});
    });
    form.field->focused = true;
    // The final argument tells the window that it is losing the host's focus. The key and flags
    // are zero and carry no keystroke, so neither the field nor the handler may receive them.
    memory_screen::key(window->window_id(), 0, 0, 0, true);
    EXPECT_FALSE(form.field->focused);
    EXPECT_TRUE(form.field->keys.empty());
    EXPECT_EQ(handler_calls, 0);
    // With nothing focused it is no key either: its zero flags are not a held key's repeat.
    memory_screen::key(window->window_id(), 0, 0, 0, true);
    EXPECT_EQ(handler_calls, 0);
}

TEST_F(WindowTest, CursorAndWheelFollowThePointer) {
    Form form;
    auto window = make_window(form.root);
    form.button->cursor_result = 2;
    const auto [x, y] = form.on_button();
    EXPECT_EQ(memory_screen::cursor(window->window_id(), x, y), 2);
    EXPECT_EQ(form.button->cursor_inside.back(), true);
    EXPECT_EQ(memory_screen::wheel(window->window_id(), x, y, -3), 1);
    EXPECT_EQ(form.button->scrolled, (std::vector<std::int32_t>{-3}));
    const auto [gx, gy] = form.in_gap();
    EXPECT_EQ(memory_screen::wheel(window->window_id(), gx, gy, 1), 0);
}

TEST_F(WindowTest, DrawingIsCulledToTheGeometryOfTheLastFrame) {
    auto root = column();
    auto child = probe({50, 50});
    root->add(child, false, false);
    Window window;
    window.set_top_level_widget(root);
    // The root is laid out directly so that the child has bounds, without the resize_check that
    // make_window would run. The empty first draw is then due to the window having no frame
    // geometry yet.
    root->recompute_layout();
    memory_screen::draw(window.window_id()); // no frame yet: nothing is in view
    EXPECT_TRUE(child->drawn.empty());
    window.resize_check();
    memory_screen::draw(window.window_id());
    EXPECT_EQ(child->drawn, (std::vector<Rect>{child->get_bounds()}));
}

} // namespace
