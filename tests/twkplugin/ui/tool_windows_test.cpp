// The per-frame pass every tool window shares: update order, closed windows dropped, a failing
// window contained, layouts of the reopenable ones collected.
#include "tests/twkplugin/ui/ui_host_fixture.h"

#include "kolv/src/xplane_ui/widgets/text.h"

#include <limits>
#include <stdexcept>

namespace {

using twk_test::ToolWindowTest;

// A window that notes each update in a shared journal, and can fail or be saved.
class JournalWindow final : public twk::TWKWindow {
public:
    // The journal is held by reference, so it must outlive each window that writes to it.
    JournalWindow(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal), window_(std::make_shared<kolv::Window>()) {
        auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
        text_ = std::make_shared<kolv::TextWidget>();
        text_->set_text(name_);
        root->add(text_, false, false);
        // The text is the only child of the root container, so a change of its text is what
        // changes the size the contents need.
        window_->set_top_level_widget(root);
    }
    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    void update() override {
        // The name goes in before the possible throw, so a failing update still shows in the
        // journal.
        journal_.push_back(name_);
        if (fail)
            throw std::runtime_error("broken " + name_);
        if (grow)
            text_->set_text(name_ + "\nand a second, much longer line of text");
    }
    // An empty result marks a window that can't be reopened. That is the default, until a test
    // fills in a layout.
    std::optional<twk::TWKWindowPref> serialize() const override { return layout; }

    bool fail = false;
    bool grow = false;
    std::optional<twk::TWKWindowPref> layout;

private:
    std::string name_;
    std::vector<std::string>& journal_;
    std::shared_ptr<kolv::Window> window_;
    std::shared_ptr<kolv::TextWidget> text_;
};

// Opens journal windows into the fixture's list. All of them write to one journal, so its order is
// the order of updates across windows.
class ToolWindowsPass : public ToolWindowTest {
protected:
    std::shared_ptr<JournalWindow> open(const std::string& name) {
        // The constructor makes a kolv::Window, so it runs as the plug-in, just as the fixture's
        // frame() runs the pass.
        auto window = as_plugin([&] { return std::make_shared<JournalWindow>(name, journal); });
        windows.add(window);
        return window;
    }
    std::vector<std::string> journal;
};

TEST_F(ToolWindowsPass, UpdatesInOpeningOrderAndDropsClosedWindowsBeforeTheirNextUpdate) {
    auto a = open("a");
    auto b = open("b");
    auto c = open("c");
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c"}));
    // The window is closed on the host's side and the plug-in's list isn't told, so the pass has
    // to notice it. The test still holds b, so dropping it can't depend on the last reference
    // going away.
    host.windows().close(b->get_window()->window_id());
    frame();
    EXPECT_EQ(windows.list().size(), 2u);
    // The journal gathers names over all frames; emptied here, it holds just the next frame's
    // updates.
    journal.clear();
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "c"}));
}

TEST_F(ToolWindowsPass, AWindowThatThrowsIsLoggedAndTheOthersStillRun) {
    auto a = open("a");
    auto b = open("b");
    b->fail = true;
    auto c = open("c");
    // Two frames show both halves of the rule: c runs after b has thrown, and b stays in the list
    // to be tried again in the next frame.
    frame(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
    EXPECT_TRUE(host.log_contains("Unexpected error in a tool window's update: broken b"));
}

TEST_F(ToolWindowsPass, AWindowWhoseContentsGrewIsLaidOutAgainToFitThem) {
    auto a = open("a");
    frame(2);
    const auto before = a->get_window()->get_window_bounds().size();
    // Takes effect in the next update, which sets a text that is both longer and one line taller,
    // so width and height must both grow.
    a->grow = true;
    frame(3);
    const auto after = a->get_window()->get_window_bounds().size();
    EXPECT_GT(after.width, before.width);
    EXPECT_GT(after.height, before.height);
}

TEST_F(ToolWindowsPass, SavedLayoutsComeFromOpenReopenableWindowsInOpeningOrder) {
    auto a = open("a");
    auto b = open("b");
    auto c = open("c");
    auto d = open("d");
    a->layout = twk::TWKWindowPref{.search_term = "first"};
    c->layout = twk::TWKWindowPref{.search_term = "closed"};
    d->layout = twk::TWKWindowPref{.search_term = "last"};
    // c has a layout but is closed, while b is open but has none. Each is left out for its own
    // reason, which leaves a and d.
    host.windows().close(c->get_window()->window_id());
    frame();
    const auto saved = windows.saved_layouts();
    // An assertion that ends the test, since the lines below index both elements.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].search_term, "first");
    EXPECT_EQ(saved[1].search_term, "last");
}

} // namespace

namespace {

// Bounds asked for and where the window goes.
struct PlacementCase {
    // Printed when a case fails, as all cases of a table share one expectation.
    const char* what;
    kolv::Rect asked;
    kolv::Rect expected;
};

TEST(RestoredWindowBounds, UsableBoundsStayAndOthersAreMovedCutOrSizedOntoTheDesktop) {
    using twk::restored_window_bounds;
    // Rects are left, top, right, bottom with y growing upwards. Windows may reach the desktop's
    // left, right and bottom edges, but their top stays 30 below its top, at 1050 here, to leave
    // room for the title bar.
    const kolv::Rect desktop{0, 1080, 1920, 0};
    const kolv::Size fallback{400, 300};
    // With these limits a width such as MAX - MIN doesn't fit in 32 bits, so sizes have to be
    // worked out without overflow.
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    using Case = PlacementCase;
    // A usable size is kept and the window moved: 5000 to 5400 is 400 wide and ends at 1520 to
    // 1920. An empty or inside-out rect keeps its left and top and takes the fallback size, so
    // 500, 500 gives 900, 200. One too large is cut to 1920 by 1050.
    for (const Case& c : {
             Case{"on the desktop", {100, 800, 500, 500}, {100, 800, 500, 500}},
             Case{"off to the right", {5000, 800, 5400, 500}, {1520, 800, 1920, 500}},
             Case{"below the desktop", {100, -2000, 500, -2300}, {100, 300, 500, 0}},
             Case{"partly above", {100, 1200, 500, 900}, {100, 1050, 500, 750}},
             Case{"title bar above the desktop", {100, 1070, 500, 900}, {100, 1050, 500, 880}},
             Case{"of zero size", {100, 800, 100, 800}, {100, 800, 500, 500}},
             Case{"inside out", {500, 500, 100, 800}, {500, 500, 900, 200}},
             Case{"larger than the desktop", {-10, 3000, 4000, -10}, {0, 1050, 1920, 0}},
             Case{"at the far ends of the range", {MIN, MAX, MAX, MIN}, {0, 1050, 1920, 0}},
             Case{"all at the minimum", {MIN, MIN, MIN, MIN}, {0, 300, 400, 0}},
         }) {
        EXPECT_EQ(restored_window_bounds(c.asked, desktop, fallback), c.expected) << c.what;
    }
    // A desktop whose origin is not at zero (monitors left of and below the main one).
    EXPECT_EQ(restored_window_bounds({0, 0, 0, 0}, {-1920, 1080, 1920, -200}, fallback),
              (kolv::Rect{0, 100, 400, -200}));
    // The left edge is clamped to the desktop's own -1920, not to zero, and the width of 400 gives
    // -1520.
    EXPECT_EQ(
        restored_window_bounds({-5000, 100, -4600, -200}, {-1920, 1080, 1920, -200}, fallback),
        (kolv::Rect{-1920, 100, -1520, -200}));
}

TEST(NewWindowBounds, NewWindowsCascadeOrOpenBesideTheirOpenerAndStayOnTheScreen) {
    using twk::new_window_bounds;
    const kolv::Rect screen{0, 1080, 1920, 0};
    const kolv::Size size{400, 300};
    struct Case {
        const char* what;
        std::optional<kolv::Rect> opener;
        // Where the last opened window is now, which may be somewhere the user moved it.
        std::optional<kolv::Rect> last;
        kolv::Rect expected;
    };
    // The cascade steps 30 right and 30 down. Beside an opener the gap is 10 and the tops line up:
    // 600 + 10 = 610. The right side is tried first, then the left (1500 - 10 - 400 = 1090), then
    // a step from the opener. With an opener, the last window matters only if it already has that
    // place, and then the step is taken from it: 610, 800 becomes 640, 770.
    for (const Case& c : {
             Case{"the first, centred", {}, {}, {760, 690, 1160, 390}},
             Case{"a step from the last",
                  {},
                  kolv::Rect{760, 690, 1160, 390},
                  {790, 660, 1190, 360}},
             Case{"the step would leave the screen: again from the top-left",
                  {},
                  kolv::Rect{1500, 400, 1900, 100},
                  {30, 1050, 430, 750}},
             Case{"the last moved off the screen",
                  {},
                  kolv::Rect{-5000, 90, -4600, -210},
                  {30, 1050, 430, 750}},
             Case{"right of its opener",
                  kolv::Rect{100, 800, 600, 400},
                  kolv::Rect{760, 690, 1160, 390},
                  {610, 800, 1010, 500}},
             Case{"a second one from the same opener",
                  kolv::Rect{100, 800, 600, 400},
                  kolv::Rect{610, 800, 1010, 500},
                  {640, 770, 1040, 470}},
             Case{"no room right: left of its opener",
                  kolv::Rect{1500, 800, 1900, 400},
                  {},
                  {1090, 800, 1490, 500}},
             Case{"no room beside: a step down from its opener",
                  kolv::Rect{100, 800, 1800, 400},
                  {},
                  {130, 770, 530, 470}},
             Case{"an opener low on the screen: lifted onto it",
                  kolv::Rect{100, 200, 500, 0},
                  {},
                  {510, 300, 910, 0}},
             Case{"an opener at the top: below the title bar",
                  kolv::Rect{100, 1080, 500, 700},
                  {},
                  {510, 1050, 910, 750}},
         }) {
        const kolv::Rect r = new_window_bounds(size, screen, c.opener, c.last);
        EXPECT_EQ(r, c.expected) << c.what;
    }
    // A screen whose origin is not at zero, and a window larger than it.
    EXPECT_EQ(new_window_bounds(size, {-1920, 1080, 0, -200}, {}, {}),
              (kolv::Rect{-1160, 590, -760, 290}));
    // The size is cut to the screen before placing, so the step from the last window can't push it
    // past an edge.
    EXPECT_EQ(new_window_bounds({3000, 2000}, screen, {}, kolv::Rect{0, 1000, 100, 900}),
              (kolv::Rect{0, 1050, 1920, 0}));
}

// Two monitors with a gap and a step between them, as xphost's second monitor is placed.
TEST(OnOneMonitor, AWindowEndsWhollyOnTheMonitorItMostlyCovers) {
    // The gap runs from x 1920 to 2120, and the second monitor's bottom is at 100, so a point can
    // lie inside the box around both monitors yet on neither.
    const std::vector<kolv::Rect> monitors{{0, 1080, 1920, 0}, {2120, 1124, 3400, 100}};
    const kolv::Size fallback{400, 300};
    using Case = PlacementCase;
    // The larger covered area decides: 1700 to 2200 has 220 on the main monitor and 80 on the
    // second, so it moves left to end at 1920. A window that touches neither goes to the first in
    // the list, even when the second is nearer, as with the one just below it. An empty rect
    // covers no area, yet its corner still puts it on the second, at the fallback size.
    for (const Case& c : {
             Case{"on the main monitor", {100, 800, 500, 500}, {100, 800, 500, 500}},
             Case{"on the second monitor", {2500, 800, 2900, 500}, {2500, 800, 2900, 500}},
             Case{"mostly on the main one, across the gap",
                  {1700, 800, 2200, 500},
                  {1420, 800, 1920, 500}},
             Case{"mostly on the second one", {2000, 800, 2600, 500}, {2120, 800, 2720, 500}},
             Case{"wholly in the gap", {1950, 800, 2100, 500}, {1770, 800, 1920, 500}},
             Case{"below the second one", {2500, 90, 2900, 0}, {1520, 90, 1920, 0}},
             Case{"off every monitor", {9000, 9000, 9400, 8700}, {1520, 1050, 1920, 750}},
             Case{"of no size on the second one", {2500, 800, 2500, 800}, {2500, 800, 2900, 500}},
             Case{"larger than the second one", {2200, 1500, 4000, 0}, {2120, 1094, 3400, 100}},
         }) {
        EXPECT_EQ(twk::on_one_monitor(c.asked, monitors, fallback), c.expected) << c.what;
    }
}

} // namespace
