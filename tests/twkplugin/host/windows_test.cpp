// The plug-in's own windows inside the host: details windows opened for records, and what
// dropping the plug-in does to a window still in use.
#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/layout_container.h"
#include "tests/twkplugin/host/plugin_host.h"
#include "tests/twkplugin/host/plugin_object.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/plugin.h"
#include "twkplugin/src/ui/command_window.h"
#include "twkplugin/src/ui/recording_window.h"
#include "twkplugin/src/ui/ref_text.h"
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/menus.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/datarefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

using twk_test::PluginHost;

// A plug-in object of its own beside the started one, so a test can open windows in it and drop
// it as the stop sequence does.
class PluginWindows : public ::testing::Test {
protected:
    // Runs f under the id of the started plug-in, so windows opened in it belong to that id; the
    // tests below pick out windows by this owner. decltype(auto) hands on what call_as returns,
    // references included.
    template <class F> decltype(auto) as_plugin(F&& f) { return host().call_as(world.id(), f); }
    xphost::Host& host() { return world.host(); }

    void SetUp() override {
        world.start();
        plugin = as_plugin([] { return twk_test::make_plugin_object(); });
    }
    void TearDown() override {
        // The object goes while the host still stands, and inside a plug-in call. A test that has
        // already dropped it gets here with an empty pointer, on which reset does nothing.
        as_plugin([&] { plugin.reset(); });
    }

    // The object is stepped by hand, and before the host, so what it changes in its windows is in
    // place when the host runs the same frame. It needs a live object: a test that has reset
    // plugin must call the host's run_frame itself.
    void frame() {
        as_plugin([&] { plugin->run_frame(host().frame_step()); });
        host().run_frame();
    }
    // The command is created in the host first, so that the record made afterwards names one that
    // exists. Tests can then find the same command by name and ask the host about its state.
    std::shared_ptr<twk::RefRecord> command_record(const std::string& name) {
        host().commands().create(name, "test command");
        return as_plugin(
            [&] { return twk::RefRecord::make_command(name, twk::RefSource::Xplane); });
    }

    // Declared before plugin because members are destroyed in reverse order: an object still held
    // at that point goes before the host it uses.
    PluginHost world;
    std::shared_ptr<twk::TWKPlugin> plugin;
};

// Three calls have to give two windows: the same record twice is not merged into one window, and a
// null record opens none.
TEST_F(PluginWindows, OpenRefWindowOpensANewCommandWindowOnEveryCall) {
    auto record = command_record("sim/operation/pause_toggle");
    as_plugin([&] {
        plugin->open_ref_window(record);
        plugin->open_ref_window(record);
        plugin->open_ref_window(nullptr);
    });
    frame();
    ASSERT_EQ(plugin->windows().list().size(), 2u);
    int shown = 0;
    // The title carries just the last part of the command's name. The condition adds 0 or 1, so
    // the sum counts windows that have this title and are visible as well.
    for (const auto& w : host().windows().list())
        shown += w.title == "Command: pause_toggle" && w.visible;
    EXPECT_EQ(shown, 2);
}

// The index of the monitor that holds the whole window, its title bar (the host's, above it)
// included; -1 when none does.
int monitor_holding(const std::vector<xphost::Rect>& monitors, const xphost::Rect& g) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const xphost::Rect& m = monitors[i];
        // Y grows upwards, so top is the larger value. The title bar is not part of the geometry
        // and its height is added to top: a window whose content touches the monitor's upper edge
        // does not count as held.
        if (g.left >= m.left && g.right <= m.right && g.bottom >= m.bottom &&
            g.top + xphost::Windows::TITLE_BAR_HEIGHT <= m.top)
            return static_cast<int>(i);
    }
    return -1;
}

// A new search window, and one restored from a layout saved at `saved`; then a frame.
void open_new_and_restored(PluginHost& world, twk::TWKPlugin& plugin, const xphost::Rect& saved) {
    xphost::Host& host = world.host();
    // Both windows are opened in one plug-in call and the plug-in's frame follows in the same
    // call; the host's frame comes last, so callers read the geometry after one full frame.
    host.call_as(world.id(), [&] {
        // Without a layout the placement is left to the plug-in. The layout below carries the four
        // saved corners and leaves its other fields at their defaults.
        plugin.open_search_window(std::nullopt);
        twk::TWKWindowPref layout;
        layout.pos_left = saved.left;
        layout.pos_top = saved.top;
        layout.pos_right = saved.right;
        layout.pos_bottom = saved.bottom;
        plugin.open_search_window(layout);
        plugin.run_frame(host.frame_step());
    });
    host.run_frame();
}

// With two monitors and a gap between them, a new window and one restored from a layout saved
// across the gap both land wholly on one monitor.
TEST(MonitorPlacement, NewAndRestoredWindowsLieWhollyOnOneMonitor) {
    PluginHost world;
    world.make_host(12100, true);
    world.start();
    xphost::Host& host = world.host();
    auto plugin = host.call_as(world.id(), [] { return twk_test::make_plugin_object(); });
    // The saved window is 500 wide (1800 to 2300) and 400 high (300 to 700), and the gap lies
    // somewhere in that width, so keeping the saved corners would fail the check below.
    open_new_and_restored(world, *plugin, {1800, 700, 2300, 300});
    const auto& monitors = host.windows().monitors();
    ASSERT_EQ(monitors.size(), 2u);
    int placed = 0;
    for (const auto& w : host.windows().list()) {
        // The host's list can hold windows of other owners, which have no part in this check.
        if (w.owner != world.id())
            continue;
        ++placed;
        const xphost::Rect& g = w.geometry;
        EXPECT_NE(monitor_holding(monitors, g), -1)
            << w.title << ": " << g.left << " " << g.top << " " << g.right << " " << g.bottom;
    }
    // The loop checks nothing if it meets no window, so the count is tested too: one new and one
    // restored. The started plug-in has the same owner id, so this also shows that it opened no
    // window of its own.
    EXPECT_EQ(placed, 2);
    // Left to the end of the scope, the object would be destroyed outside a plug-in call; this
    // drops it inside one, with the host still there.
    host.call_as(world.id(), [&] { plugin.reset(); });
}

// A window opened from the menu lands on the monitor the user last used: that of the window
// last clicked, not of the one last opened.
TEST(MonitorPlacement, AWindowOpenedFromTheMenuLandsOnTheMonitorOfTheWindowLastClicked) {
    PluginHost world;
    world.make_host(12100, true);
    world.start();
    xphost::Host& host = world.host();
    auto plugin = host.call_as(world.id(), [] { return twk_test::make_plugin_object(); });
    // Returns copies, so a list taken earlier keeps its ids and geometry when windows are opened
    // later. The loop below relies on that for the click positions.
    const auto ours = [&] {
        std::vector<xphost::WindowInfo> windows;
        for (const auto& w : host.windows().list())
            if (w.owner == world.id() && w.visible)
                windows.push_back(w);
        return windows;
    };
    // The loop needs a window on either monitor to click on. Its assertion on the clicked window
    // stops the test if the two were placed together.
    open_new_and_restored(world, *plugin, {2500, 800, 2900, 500});
    const auto& monitors = host.windows().monitors();
    ASSERT_EQ(monitors.size(), 2u);
    const auto before = ours();
    ASSERT_EQ(before.size(), 2u);
    // The ids known so far. A new window is recognised as the visible one whose id is not in here,
    // and is added once checked; otherwise the second round could take the first round's window
    // for its own.
    std::vector<XPLMWindowID> seen;
    for (const auto& w : before)
        seen.push_back(w.id);
    // The order matters for the second round: the window opened last then lies on monitor 0 while
    // the click goes to monitor 1, so a placement that followed the last opened window would fail.
    for (const int used : {0, 1}) {
        // A click on the title bar of the window on that monitor.
        const auto clicked = std::find_if(before.begin(), before.end(), [&](const auto& w) {
            return monitor_holding(monitors, w.geometry) == used;
        });
        ASSERT_NE(clicked, before.end()) << used;
        // A point 40 in from the left edge and half a bar's height above the geometry's top, since
        // the bar lies above the geometry.
        const int x = clicked->geometry.left + 40;
        const int y = clicked->geometry.top + xphost::Windows::TITLE_BAR_HEIGHT / 2;
        host.windows().mouse_down(x, y);
        host.windows().mouse_up(x, y);
        // A frame later the user opens a search window from the menu.
        host.call_as(world.id(), [&] { plugin->run_frame(host.frame_step()); });
        host.run_frame();
        // The plug-in's frame and then the host's follow the opening at once, as in the set-up
        // above, so the geometry is read at the same stage as that of the first two windows.
        host.call_as(world.id(), [&] {
            plugin->open_search_window(std::nullopt);
            plugin->run_frame(host.frame_step());
        });
        host.run_frame();
        const auto after = ours();
        const auto opened = std::find_if(after.begin(), after.end(), [&](const auto& w) {
            return std::find(seen.begin(), seen.end(), w.id) == seen.end();
        });
        ASSERT_NE(opened, after.end()) << used;
        seen.push_back(opened->id);
        EXPECT_EQ(monitor_holding(monitors, opened->geometry), used)
            << opened->geometry.left << " " << opened->geometry.top;
    }
    host.call_as(world.id(), [&] { plugin.reset(); });
}

// Only windows in the VR mode reach the headset: one opened while VR is on must go there.
TEST_F(PluginWindows, WindowsOpenedInVrAreShownInTheHeadset) {
    // Turned on after the plug-in object was made but before it opens a window, so the mode has to
    // be looked up when a window opens and not just when the plug-in starts.
    host().windows().set_vr_enabled(true);
    auto record = command_record("sim/operation/pause_toggle");
    as_plugin([&] {
        plugin->open_search_window(std::nullopt);
        plugin->open_ref_window(record);
    });
    frame();
    frame();
    int in_headset = 0;
    for (const auto& w : host().windows().list()) {
        if (w.owner != world.id())
            continue;
        EXPECT_TRUE(w.in_vr) << w.title;
        // Drawing can be checked only where a render instance exists; without one the test still
        // checks the mode of every window.
        if (xphost::Render::instance()) {
            EXPECT_TRUE(w.drawn) << w.title;
        }
        in_headset += w.in_vr;
    }
    // One search window and one command window. Without the count the loop would also pass if
    // neither had been opened.
    EXPECT_EQ(in_headset, 2);
}

TEST_F(PluginWindows, OpenRefWindowOpensADatarefWindowForADatarefRecord) {
    host().datarefs().define("sim/cockpit2/gauges/airspeed_kts", xphost::DataType::Float, true);
    auto record = as_plugin([] {
        return twk::RefRecord::make_dataref("sim/cockpit2/gauges/airspeed_kts",
                                            twk::RefSource::Xplane);
    });
    // Stops here because a null record opens no window, and the failure would otherwise show up
    // further down as a missing one.
    ASSERT_NE(record, nullptr);
    as_plugin([&] { plugin->open_ref_window(record); });
    frame();
    ASSERT_EQ(plugin->windows().list().size(), 1u);
    EXPECT_NE(host().windows().find_by_title("Dataref: airspeed_kts"), nullptr);
    // Closed by the user: gone from the plug-in's windows at the next frame.
    host().windows().close(host().windows().find_by_title("Dataref: airspeed_kts"));
    // The host closes the window outside the plug-in's own code; the plug-in's list is checked
    // after a frame because that is when it lets go of a closed window.
    frame();
    EXPECT_TRUE(plugin->windows().list().empty());
}

// The dataref window of a long array (the simulator's 3,200 joystick buttons) and of a peer's
// array that claims 2^31 elements: the value line shows what fits, and the window keeps the
// width it opened with, inside the screen, frame after frame.
TEST_F(PluginWindows, ADatarefWindowOfALongArrayKeepsItsWidthInsideTheScreen) {
    host().datarefs().define_accessor("peer/claims_everything", xplmType_FloatArray, false,
                                      twk_test::claims_largest_float_array(123456.0f));
    host().datarefs().define("sim/joystick/joystick_button_values", xphost::DataType::IntArray,
                             false, 3200);
    int left = 0, top = 0, right = 0, bottom = 0;
    host().windows().get_screen_bounds(&left, &top, &right, &bottom);
    for (const std::string name :
         {"sim/joystick/joystick_button_values", "peer/claims_everything"}) {
        SCOPED_TRACE(name);
        auto record =
            as_plugin([&] { return twk::RefRecord::make_dataref(name, twk::RefSource::Xplane); });
        as_plugin([&] { plugin->open_ref_window(record); });
        // Takes what follows the last slash, as the window title does:
        // sim/joystick/joystick_button_values gives "Dataref: joystick_button_values".
        const std::string title = "Dataref: " + name.substr(name.rfind('/') + 1);
        // Searches the host's list at every call, so the second use sees the geometry after the
        // extra frames and not the one from the opening.
        const auto bounds = [&] {
            for (const auto& w : host().windows().list())
                if (w.title == title)
                    return w.geometry;
            return xphost::Rect{};
        };
        // Three frames let the window reach its opening width. The thirty that follow are there
        // for slow growth: a width worked out again from the value line in every frame would have
        // drifted by then.
        for (int i = 0; i < 3; ++i)
            frame();
        const xphost::Rect opened = bounds();
        for (int i = 0; i < 30; ++i)
            frame();
        const xphost::Rect later = bounds();
        // The width is compared exactly, as even one pixel a frame would add up. The two checks
        // after it keep both sides of the window inside the screen bounds read at the start.
        EXPECT_EQ(later.right - later.left, opened.right - opened.left);
        EXPECT_GE(later.left, left);
        EXPECT_LE(later.right, right);
        host().windows().close(host().windows().find_by_title(title));
        frame();
    }
}

TEST_F(PluginWindows, DroppingThePluginEndsAHoldFromACommandWindow) {
    auto record = command_record("sim/test/held_at_stop");
    const XPLMCommandRef command = host().commands().find("sim/test/held_at_stop");
    as_plugin([&] { plugin->open_ref_window(record); });
    frame();
    frame();
    auto window = std::dynamic_pointer_cast<twk::CommandWindow>(plugin->windows().list().at(0));
    ASSERT_NE(window, nullptr);
    // Index 5, the sixth widget of the window, is the control that holds the command; the is_held
    // check below confirms it. Adding or moving widgets in CommandWindow means changing this
    // index. The bounds are read after two frames, once the window has been laid out.
    const kolv::Rect b =
        window->get_window()->top_level_widget()->widgets().at(5).widget->get_bounds();
    // Pressed in the middle and not released, so the command is still held when the plug-in is
    // dropped.
    ASSERT_TRUE(host().windows().mouse_down((b.left + b.right) / 2, (b.top + b.bottom) / 2));
    ASSERT_TRUE(host().commands().is_held(command));
    // The test's own shared pointer has to go first, or it would keep the window alive after the
    // plug-in is gone and the drop would not be what ends the hold.
    window.reset();
    as_plugin([&] { plugin.reset(); });
    EXPECT_FALSE(host().commands().is_held(command));
    // Exactly one end: the hold is finished, and not finished twice by both the window and the
    // plug-in going away.
    EXPECT_EQ(host().commands().sim_phase_count(command, xplm_CommandEnd), 1);
}

TEST_F(PluginWindows, RecordingGoesBelowTheSimulatorsOutputFolderFromOneRecordingWindow) {
    host().datarefs().define("sim/test/recorded", xphost::DataType::Float, true);
    auto record = as_plugin(
        [] { return twk::RefRecord::make_dataref("sim/test/recorded", twk::RefSource::Xplane); });
    // Asking twice for the same record must leave one window with one line in its list; the second
    // request shows up as a message in the status text.
    as_plugin([&] {
        plugin->record(record);
        plugin->record(record);
    });
    frame();
    ASSERT_EQ(plugin->windows().list().size(), 1u) << "one recording window";
    auto window = std::dynamic_pointer_cast<twk::RecordingWindow>(plugin->windows().list().at(0));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->status_text().find("already recorded"), std::string::npos);
    EXPECT_EQ(window->list_text(), "sim/test/recorded = 0");
    EXPECT_FALSE(window->start_button()->value());
    as_plugin([&] { window->toggle_recording(true); });
    // While recording, one frame gives one row: these five frames make the 5 rows expected below,
    // and the frame run after switching off adds none.
    for (int i = 0; i < 5; ++i)
        frame();
    const auto path = plugin->recorder()->status().path;
    EXPECT_EQ(path.parent_path(), world.world() / "Output" / "tarnwick");
    // rfind from position 0 is a test for a beginning: it gives 0 only if the name starts with the
    // prefix. What follows the prefix is left open.
    EXPECT_EQ(path.filename().string().rfind("recording-", 0), 0u);
    EXPECT_TRUE(window->start_button()->value());
    as_plugin([&] { window->toggle_recording(false); });
    frame();
    EXPECT_EQ(plugin->recorder()->status().rows, 5u);
    EXPECT_NE(window->status_text().find("Rows: 5"), std::string::npos);
}

// "Remove" on a listed dataref while recording: the recording goes on in the next file without
// it; closing the window ends the recording.
TEST_F(PluginWindows, RemovingWhileRecordingGoesOnWithoutItAndClosingStops) {
    // Kept in the order they are handed to the recorder: records[0] is the one removed below and
    // records[1] the one that has to stay.
    std::vector<std::shared_ptr<twk::RefRecord>> records;
    for (const char* name : {"sim/test/one", "sim/test/two"}) {
        host().datarefs().define(name, xphost::DataType::Float, true);
        records.push_back(
            as_plugin([&] { return twk::RefRecord::make_dataref(name, twk::RefSource::Xplane); }));
        as_plugin([&] { plugin->record(records.back()); });
    }
    frame();
    auto window = std::dynamic_pointer_cast<twk::RecordingWindow>(plugin->windows().list().at(0));
    ASSERT_NE(window, nullptr);
    as_plugin([&] { window->toggle_recording(true); });
    frame();
    frame();
    // Copied before the removal, because the recorder's status names the next file afterwards. The
    // new name is built from this one: a stem of recording-x has to become recording-x-2.csv.
    const auto first = plugin->recorder()->status().path;
    // The rows' container, its first row, and that row's button.
    const auto rows = std::dynamic_pointer_cast<kolv::SingleAxisLayoutContainer>(
        window->get_window()->top_level_widget()->widgets().at(0).widget);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->widgets().size(), 2u);
    const auto row =
        std::dynamic_pointer_cast<kolv::SingleAxisLayoutContainer>(rows->widgets().at(0).widget);
    ASSERT_NE(row, nullptr);
    // The button is the second widget of its row. Its bounds are taken while both rows are still
    // listed, and the click is a press and a release at its centre, sent through the host like a
    // user's.
    const kolv::Rect b = row->widgets().at(1).widget->get_bounds();
    ASSERT_TRUE(host().windows().mouse_down((b.left + b.right) / 2, (b.top + b.bottom) / 2));
    host().windows().mouse_up((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    frame();
    ASSERT_EQ(plugin->recorder()->columns().size(), 1u);
    // The first row belonged to sim/test/one, so the column left over is the second record, the
    // same object and not a new one for the same name.
    EXPECT_EQ(plugin->recorder()->columns()[0], records[1]);
    EXPECT_EQ(window->list_text(), "sim/test/two = 0");
    const auto second = plugin->recorder()->status().path;
    EXPECT_EQ(second.filename().string(), first.stem().string() + "-2.csv");
    EXPECT_TRUE(plugin->recorder()->recording());
    EXPECT_NE(window->status_text().find(second.filename().string()), std::string::npos)
        << "the window names the file written now";

    // Closed through the host by its window id and not with the button, so the recording has to
    // end because its window went away; the frame after it gives the plug-in the chance to notice.
    ASSERT_TRUE(host().windows().close(window->get_window()->window_id()));
    frame();
    EXPECT_FALSE(plugin->recorder()->recording()) << "closing the window ends the recording";
    EXPECT_TRUE(plugin->windows().list().empty());
}

// A message far longer than a line (an error naming a deep folder) wraps: the status lines fit
// the details width, and the window does not widen for it.
TEST_F(PluginWindows, ALongRecordingMessageWrapsInsteadOfWideningTheWindow) {
    host().datarefs().define("sim/test/recorded", xphost::DataType::Float, true);
    auto record = as_plugin(
        [] { return twk::RefRecord::make_dataref("sim/test/recorded", twk::RefSource::Xplane); });
    as_plugin([&] { plugin->record(record); });
    frame();
    auto window = std::dynamic_pointer_cast<twk::RecordingWindow>(plugin->windows().list().at(0));
    ASSERT_NE(window, nullptr);
    // A function and not a value, since the width is needed before the message is set and again
    // after it.
    const auto width = [&] { return window->get_window()->get_window_bounds().width(); };
    const auto before = width();
    // Ends up 895 characters long: 5 for "/deep", 10 times 8 for folder0 to folder9 and 90 times 9
    // for the rest. It has no space, so wrapping between words is not enough and the path itself
    // has to be broken.
    std::string folder = "/deep";
    for (int i = 0; i < 100; ++i)
        folder += "/folder" + std::to_string(i);
    as_plugin(
        [&] { window->set_message("Cannot write " + folder + ": the folder is not writable."); });
    for (int i = 0; i < 3; ++i)
        frame();
    const std::string text = window->status_text();
    // The first break falls at the space before the path, which then starts a line of its own and
    // is broken further on.
    EXPECT_EQ(text.rfind("Cannot write\n/deep/folder0/", 0), 0u) << text;
    std::size_t lines = 0;
    // Walks the text line by line. min turns "no more line breaks" into the end of the text, so
    // the last line is measured too. With "ab\ncd", end is 2 and from becomes 3; then end is 5 and
    // from becomes 6, which ends the loop.
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        EXPECT_LE(kolv::MAIN_FONT.measure_string(text.substr(from, end - from)),
                  twk::DETAILS_LINE_WIDTH);
        ++lines;
        from = end + 1;
    }
    EXPECT_GE(lines, 2u);
    // The window may have been wider than the lines to begin with, so the limit is the larger of
    // its old width and the line width plus 40. The cast gives std::max two arguments of the same
    // type.
    EXPECT_LE(width(), std::max(before, static_cast<std::uint32_t>(twk::DETAILS_LINE_WIDTH) + 40));
}

TEST_F(PluginWindows, FreezesWriteEveryFrameAndEndWithThePlugin) {
    const XPLMDataRef handle =
        host().datarefs().define("sim/test/frozen", xphost::DataType::Int, true);
    // 4 is the value held by the freeze; the 40 written after freezing plays another writer, which
    // the next frame has to undo.
    host().datarefs().put_int(handle, 4);
    // The record comes from the plug-in's own collection, unlike the loose ones other tests make,
    // so the plug-in's frame reads it and its display string can be checked below.
    auto record = as_plugin([&] {
        const std::string names[] = {"sim/test/frozen"};
        return plugin->get_refs()->add(names, twk::RefSource::Xplane).at(0);
    });
    ASSERT_TRUE(as_plugin([&] { return plugin->freezes()->freeze(record); }));
    host().datarefs().put_int(handle, 40);
    frame();
    EXPECT_EQ(host().datarefs().get_datai(handle), 4);
    EXPECT_EQ(record->get_display_string(), "4") << "written back before the frame's reads";
    as_plugin([&] { plugin.reset(); });
    host().datarefs().put_int(handle, 40);
    // The host's frame is run directly, because frame() would call into the plug-in object that
    // has just been dropped. The 40 has to survive it, which shows that nothing writes the 4 back
    // any more.
    host().run_frame();
    EXPECT_EQ(host().datarefs().get_datai(handle), 40);
}

// ---- Search windows opened from the menu, saved at stop and reopened at start ----------------

// Runs frames until the condition holds or the time is up (the scanner works on its own thread).
template <class F> bool run_until(xphost::Host& host, F&& condition) {
    // The steady clock is not moved by changes to the system time, so the wait stays at about ten
    // seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        // The host's frame alone is enough here: the tests below use the started plug-in and have
        // no object of their own to step. The condition is tested after the frame, so it sees what
        // that frame changed.
        host.run_frame();
        if (condition())
            return true;
        // Gives the scanner's thread time to work between frames instead of spinning through them.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A world whose simulator lists name one command per search term, so each window's title shows
// its term once its search has run.
void write_commands(const PluginHost& world, std::initializer_list<const char*> terms) {
    // One line per command, with a tab between name and description: the term "menu" gives
    // test/menu, a tab, then "A command". The callers write the list before start(), so it is in
    // place when the plug-in comes up.
    std::string text;
    for (const char* term : terms)
        text += std::string("test/") + term + "\tA command\n";
    twk_test::write_file(world.world() / "Resources" / "plugins" / "Commands.txt", text);
}

// Matches the beginning of the title, so "first (" finds the window whatever its count is, while
// "first (1)" also asks for one match. The result holds copies and is empty when nothing matches.
std::vector<xphost::WindowInfo> visible_titled(xphost::Host& host, const std::string& prefix) {
    std::vector<xphost::WindowInfo> found;
    for (const auto& w : host.windows().list())
        if (w.visible && w.title.rfind(prefix, 0) == 0)
            found.push_back(w);
    return found;
}

// One element of the "windows" array as JSON text. The term is put in as it stands, so it must not
// contain quotes or backslashes. Y grows upwards, so an ordinary window has top above bottom.
std::string window_pref(const std::string& term, int left, int top, int right, int bottom) {
    return R"({"search_term": ")" + term +
           R"(", "regex": false, "case_sensitive": true, "datarefs_commands": "all",
              "change_filter": "all", "pos_left": )" +
           std::to_string(left) + R"(, "pos_top": )" + std::to_string(top) + R"(, "pos_right": )" +
           std::to_string(right) + R"(, "pos_bottom": )" + std::to_string(bottom) + "}";
}

TEST(SearchWindows, TheMenuOpensANewSearchWindowEachTime) {
    PluginHost world;
    write_commands(world, {"menu"});
    world.start();
    auto& host = world.host();
    // Both clicks come before the next frame, and still each has to open a window of its own;
    // neither may bring the other's to the front instead.
    EXPECT_EQ(host.menus().click("Tarnwick/Search..."), "");
    EXPECT_EQ(host.menus().click("Tarnwick/Search..."), "");
    // The built-in list reaches the collection within a few frames; every record matches.
    EXPECT_TRUE(run_until(host, [&] { return visible_titled(host, "Tarnwick (").size() == 2; }));
}

TEST(SearchWindows, OpenWindowsAreSavedAtStopAndReopenedAtStartClosedOnesAreNot) {
    PluginHost world(R"({"windows": [)" + window_pref("first", 100, 800, 600, 400) + ", " +
                     window_pref("second", 700, 900, 1100, 500) + ", " +
                     window_pref("closed", 200, 600, 600, 300) + "]}");
    write_commands(world, {"first", "second", "closed"});
    world.start();
    auto& host = world.host();
    // The number in the title counts the matches. Every term occurs in just one of the three
    // commands, so "(1)" shows that a window is open and that its search has run.
    ASSERT_TRUE(run_until(host, [&] {
        return visible_titled(host, "first (1)").size() == 1 &&
               visible_titled(host, "second (1)").size() == 1 &&
               visible_titled(host, "closed (1)").size() == 1;
    }));
    host.windows().close(visible_titled(host, "closed (").at(0).id);
    // The plug-in drops a closed window during a frame, so frames have to pass before the stop
    // writes down the windows that are still open.
    host.run_frames(2);
    world.stop();

    const std::string saved = twk_test::read_file(world.prefs_dir() / "tarnwick.json");
    const auto first = saved.find("\"search_term\": \"first\"");
    const auto second = saved.find("\"search_term\": \"second\"");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(second, std::string::npos);
    // The saved order is the order of the windows in the file they were loaded from.
    EXPECT_LT(first, second);
    EXPECT_EQ(saved.find("\"closed\""), std::string::npos);

    // The new host starts from the preferences just written. Had it gone back to the text given at
    // the top, the "closed" window would return and the last check would fail.
    world.make_host();
    world.start();
    ASSERT_TRUE(run_until(world.host(), [&] {
        return visible_titled(world.host(), "first (1)").size() == 1 &&
               visible_titled(world.host(), "second (1)").size() == 1;
    }));
    const auto again = visible_titled(world.host(), "first (");
    ASSERT_EQ(again.size(), 1u);
    // The corners given to window_pref for "first" have come through load, save and load again
    // unchanged.
    EXPECT_EQ(again[0].geometry, (xphost::Rect{100, 800, 600, 400}));
    EXPECT_EQ(visible_titled(world.host(), "second (").size(), 1u);
    EXPECT_TRUE(visible_titled(world.host(), "closed (").empty());
}

TEST(SearchWindows, ASavedLayoutOffEveryScreenOrOfNoSizeReopensOnTheDesktop) {
    // "far" has an ordinary size, 400 by 300, in a place no screen covers. "flat" has equal left
    // and right and equal top and bottom, so no area. "huge" would be 4294967294 wide, more than a
    // 32-bit int holds, so its size cannot be worked out in int.
    PluginHost world(R"({"windows": [)" + window_pref("far", 90000, 90000, 90400, 89700) + ", " +
                     window_pref("flat", 300, 500, 300, 500) + ", " +
                     window_pref("huge", -2147483647, 2147483647, 2147483647, -2147483647) + "]}");
    write_commands(world, {"far", "flat", "huge"});
    world.start();
    auto& host = world.host();
    ASSERT_TRUE(run_until(host, [&] {
        return visible_titled(host, "far (1)").size() == 1 &&
               visible_titled(host, "flat (1)").size() == 1 &&
               visible_titled(host, "huge (1)").size() == 1;
    }));
    const xphost::Rect desktop = host.windows().desktop();
    for (const char* term : {"far (", "flat (", "huge ("}) {
        const auto found = visible_titled(host, term);
        ASSERT_EQ(found.size(), 1u) << term;
        const xphost::Rect g = found[0].geometry;
        // Size comes first: a window without area could pass the four edge checks below. Those
        // compare the geometry alone, without the title bar above it.
        EXPECT_GT(g.width(), 0) << term;
        EXPECT_GT(g.height(), 0) << term;
        EXPECT_GE(g.left, desktop.left) << term;
        EXPECT_LE(g.right, desktop.right) << term;
        EXPECT_LE(g.top, desktop.top) << term;
        EXPECT_GE(g.bottom, desktop.bottom) << term;
    }
}

} // namespace
