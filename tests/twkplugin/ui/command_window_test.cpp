// The command window: its title and lines, "Command once", and a "Command press" hold that ends
// however the mouse, the window or the plug-in goes away.
#include "tests/twkplugin/ui/ui_host_fixture.h"

#include "twkplugin/src/ui/command_window.h"
#include "xphost/src/sim/commands.h"

namespace {

using twk_test::ToolWindowTest;

// Remembers the command of the window opened last, so that held() and the phase counts speak of
// that one.
class CommandWindowTest : public ToolWindowTest {
protected:
    // Looks the command up before creating it, because a test may open the same name several
    // times. The record is made directly, without going through the collection.
    std::shared_ptr<twk::CommandWindow> open(const std::string& name) {
        command = host.commands().find(name);
        if (command == nullptr)
            command = host.commands().create(name, "test command");
        auto window = as_plugin([&] {
            auto record = twk::RefRecord::make_command(name, twk::RefSource::Xplane);
            return twk::CommandWindow::create(record, tool_host);
        });
        windows.add(window);
        frame(2);
        return window;
    }
    // Both buttons are found by their place among the window's children, 5 and 6. A widget added
    // or removed above them changes these numbers.
    std::shared_ptr<kolv::Widget> press(const twk::CommandWindow& w) {
        return child(*w.get_window(), 5);
    }
    std::shared_ptr<kolv::Widget> once(const twk::CommandWindow& w) {
        return child(*w.get_window(), 6);
    }
    bool held() { return host.commands().is_held(command); }

    XPLMCommandRef command = nullptr;
};

TEST_F(CommandWindowTest, TitleIsTheNameAfterItsLastSlash) {
    struct Case {
        const char* name;
        const char* title;
    };
    // The edge cases are a name without a slash, which is shown whole, and one that ends in a
    // slash, which leaves nothing after the prefix.
    for (const Case& c : {Case{"sim/operation/pause_toggle", "Command: pause_toggle"},
                          Case{"no_slash_at_all", "Command: no_slash_at_all"},
                          Case{"sim/ends_in_slash/", "Command: "}}) {
        auto window = open(c.name);
        EXPECT_EQ(host.windows().info(window->get_window()->window_id())->title, c.title);
    }
}

TEST_F(CommandWindowTest, ANeverActivatedCommandSaysSoAfterTheFirstFrame) {
    auto window = open("sim/test/never");
    EXPECT_EQ(window->activated_text(), "Is activated: No");
    EXPECT_EQ(window->last_activated_text(), "Never activated");
}

TEST_F(CommandWindowTest, CommandOnceRunsItOnceAndTheTimeLineCountsUp) {
    auto window = open("sim/test/once");
    const auto [x, y] = centre(*once(*window));
    ASSERT_TRUE(host.windows().mouse_down(x, y));
    // Pressing the button runs nothing yet; the command begins and ends when the mouse is released
    // on it.
    EXPECT_EQ(host.commands().sim_phase_count(command, xplm_CommandBegin), 0);
    host.windows().mouse_up(x, y);
    EXPECT_EQ(host.commands().sim_phase_count(command, xplm_CommandBegin), 1);
    EXPECT_EQ(host.commands().sim_phase_count(command, xplm_CommandEnd), 1);
    frame();
    EXPECT_EQ(window->last_activated_text(), "Last activated: 0s ago");
    EXPECT_EQ(window->activated_text(), "Is activated: No");
    // Moves the plug-in's time forward without waiting. Of the 3.4 s the line shows the whole
    // seconds, 3.
    tool_host->ahead = std::chrono::milliseconds(3400);
    frame();
    EXPECT_EQ(window->last_activated_text(), "Last activated: 3s ago");
}

TEST_F(CommandWindowTest, CommandPressHoldsWhileTheMouseIsDownAndReleasesWhereverItIsLetGo) {
    struct Case {
        const char* where;
        int dx;
        int dy;
    };
    // The offsets are added to the button's centre for both the drag and the release: 40 up stays
    // within the window, 3000 across and down leaves it.
    for (const Case& c : {Case{"on the button", 0, 0}, Case{"elsewhere in the window", 0, 40},
                          Case{"outside every window", 3000, -3000}}) {
        auto window = open("sim/test/hold");
        const auto [x, y] = centre(*press(*window));
        ASSERT_TRUE(host.windows().mouse_down(x, y)) << c.where;
        EXPECT_TRUE(held()) << c.where;
        // The text about being activated is brought up to date by a frame, so one is needed after
        // the press and again after the release.
        frame();
        save_screenshot("command_window_held");
        EXPECT_EQ(window->activated_text(), "Is activated: Yes") << c.where;
        host.windows().mouse_drag(x + c.dx, y + c.dy);
        EXPECT_TRUE(held()) << c.where;
        host.windows().mouse_up(x + c.dx, y + c.dy);
        EXPECT_FALSE(held()) << c.where;
        // Begins are compared with ends and not with 1, since the three cases share one command
        // and its counts add up.
        EXPECT_EQ(host.commands().sim_phase_count(command, xplm_CommandBegin),
                  host.commands().sim_phase_count(command, xplm_CommandEnd))
            << c.where;
        frame();
        EXPECT_EQ(window->activated_text(), "Is activated: No") << c.where;
    }
}

TEST_F(CommandWindowTest, AHoldEndsWhenItsWindowIsClosedOrDropped) {
    auto window = open("sim/test/close");
    const auto [x, y] = centre(*press(*window));
    ASSERT_TRUE(host.windows().mouse_down(x, y));
    ASSERT_TRUE(held());
    // The message looked for below is logged at debug level, so the level is raised before the
    // window goes and put back to Info afterwards.
    kolv::set_log_level(kolv::LogLevel::Debug);
    host.windows().close(window->get_window()->window_id());
    // The test's own pointer must go too, or it would keep the closed window alive and its hold
    // would not be ended by the window's destruction.
    window.reset();
    frame();
    kolv::set_log_level(kolv::LogLevel::Info);
    EXPECT_FALSE(held());
    EXPECT_TRUE(host.log_contains("Ending sim/test/close: its window went away while it was held"));
    // The list of open windows must have let go of it as well.
    EXPECT_TRUE(windows.list().empty());
    // The release that follows reaches no window and ends nothing twice.
    host.windows().mouse_up(x, y);
    EXPECT_EQ(host.commands().sim_phase_count(command, xplm_CommandEnd), 1);
}

TEST_F(CommandWindowTest, ASecondPressWithoutAReleaseBeginsNoSecondHold) {
    auto window = open("sim/test/twice");
    // Plain ints, since the lambda below uses them.
    const int x = centre(*press(*window)).first;
    const int y = centre(*press(*window)).second;
    ASSERT_TRUE(host.windows().mouse_down(x, y));
    // A host that lost the release delivers the next press without one.
    as_plugin([&] {
        // Calls the button's handler directly, because the host's mouse functions would have to
        // see a release before the next press.
        kolv::UIHandlerResponse r = press(*window)->left_click(x, y, kolv::MouseStatus::Down);
        std::move(r).evaluate();
    });
    // The second press must be ignored while the first holds: two begins with one release would
    // leave the command held for good.
    EXPECT_EQ(host.commands().sim_phase_count(command, xplm_CommandBegin), 1);
    host.windows().mouse_up(x, y);
    EXPECT_FALSE(held());
    EXPECT_EQ(host.commands().sim_phase_count(command, xplm_CommandEnd), 1);
}

} // namespace
