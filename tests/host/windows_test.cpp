// The plug-in's own windows inside the host: details windows opened for records, and what
// dropping the plug-in does to a window still in use.
#include "tests/host/plugin_host.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/plugin.h"
#include "twkplugin/src/prefs.h"
#include "twkplugin/src/threaded_scanner.h"
#include "twkplugin/src/ui/command_window.h"
#include "xphost/src/commands.h"
#include "xphost/src/datarefs.h"
#include "xphost/src/windows.h"

#include <gtest/gtest.h>

namespace {

using twk_test::PluginHost;

// A plug-in object of its own beside the started one, so a test can open windows in it and drop
// it as the stop sequence does.
class PluginWindows : public ::testing::Test {
protected:
    // Runs the callable under the started plug-in's id and hands back its result unchanged,
    // references included.
    template <class F> decltype(auto) as_plugin(F&& f) { return host().call_as(world.id(), f); }
    xphost::Host& host() { return world.host(); }

    // The world has to start first, because creating the plug-in object goes through the id of the
    // started one.
    void SetUp() override {
        world.start();
        plugin = as_plugin([] {
            return twk::TWKPlugin::create({.prefs_path = {},
                                           .prefs = std::make_shared<twk::TWKPrefs>(),
                                           .datarefs = std::nullopt,
                                           .refs = std::make_shared<twk::RefRecords>(),
                                           .scanner = std::make_shared<twk::ThreadedScanner>(),
                                           .file_watcher = nullptr,
                                           .file_events = std::nullopt});
        });
    }
    // Drops the plug-in under its id while the host is still there. A test may have dropped it
    // already, and then the reset does nothing.
    void TearDown() override {
        as_plugin([&] { plugin.reset(); });
    }

    // The plug-in's frame runs first, under its id, then the host's. It must not be called once
    // the plug-in is dropped.
    void frame() {
        as_plugin([&] { plugin->run_frame(); });
        host().run_frame();
    }
    // The command is created in the host before the record that refers to it by name.
    std::shared_ptr<twk::RefRecord> command_record(const std::string& name) {
        host().commands().create(name, "test command");
        return as_plugin(
            [&] { return twk::RefRecord::make_command(name, twk::RefSource::Xplane); });
    }

    PluginHost world;
    std::shared_ptr<twk::TWKPlugin> plugin;
};

TEST_F(PluginWindows, OpenRefWindowOpensANewCommandWindowOnEveryCall) {
    auto record = command_record("sim/operation/pause_toggle");
    as_plugin([&] {
        plugin->open_ref_window(record);
        plugin->open_ref_window(record);
        // A null record is accepted and opens nothing, so three calls leave two windows.
        plugin->open_ref_window(nullptr);
    });
    frame();
    ASSERT_EQ(plugin->windows().list().size(), 2u);
    int shown = 0;
    // The title carries only the last part of the command's name. Each match adds one, so other
    // windows in the host do not disturb the count.
    for (const auto& w : host().windows().list())
        shown += w.title == "Command: pause_toggle" && w.visible;
    EXPECT_EQ(shown, 2);
}

TEST_F(PluginWindows, OpenRefWindowOpensADatarefWindowForADatarefRecord) {
    host().datarefs().define("sim/cockpit2/gauges/airspeed_kts", xphost::DataType::Float, true);
    auto record = as_plugin([] {
        return twk::RefRecord::make_dataref("sim/cockpit2/gauges/airspeed_kts",
                                            twk::RefSource::Xplane);
    });
    // Checked before use, since a null record would open no window and the failure would show up
    // only later.
    ASSERT_NE(record, nullptr);
    as_plugin([&] { plugin->open_ref_window(record); });
    frame();
    ASSERT_EQ(plugin->windows().list().size(), 1u);
    EXPECT_NE(host().windows().find_by_title("Dataref: airspeed_kts"), nullptr);
    // Closed by the user: gone from the plug-in's windows at the next frame.
    host().windows().close(host().windows().find_by_title("Dataref: airspeed_kts"));
    frame();
    EXPECT_TRUE(plugin->windows().list().empty());
}

// Presses the button in a command window, never releases it, and drops the plug-in meanwhile: the
// command must not stay held in the host.
TEST_F(PluginWindows, DroppingThePluginEndsAHoldFromACommandWindow) {
    auto record = command_record("sim/test/held_at_stop");
    const XPLMCommandRef command = host().commands().find("sim/test/held_at_stop");
    as_plugin([&] { plugin->open_ref_window(record); });
    frame();
    frame();
    // The cast gives null if the first window is of another type, which the next check catches.
    auto window = std::dynamic_pointer_cast<twk::CommandWindow>(plugin->windows().list().at(0));
    ASSERT_NE(window, nullptr);
    // The button is found by its position among the window's top-level widgets. Adding or moving a
    // widget before it changes the index, and the press below would land elsewhere.
    const kolv::Rect b =
        window->get_window()->top_level_widget()->widgets().at(5).widget->get_bounds();
    ASSERT_TRUE(host().windows().mouse_down((b.left + b.right) / 2, (b.top + b.bottom) / 2));
    // Without a hold at this point, the check after the drop would pass without proving anything.
    ASSERT_TRUE(host().commands().is_held(command));
    // The test's own reference has to go first, or it would keep the window object alive beyond
    // the plug-in.
    window.reset();
    as_plugin([&] { plugin.reset(); });
    EXPECT_FALSE(host().commands().is_held(command));
    // Exactly one end must reach the command, so a second one sent during the teardown fails the
    // test too.
    EXPECT_EQ(host().commands().sim_phase_count(command, xplm_CommandEnd), 1);
}

} // namespace
