// The per-frame driver inside the host: scans, aircraft loads, plug-in file events, two runs.
#include "tests/twkplugin/host/plugin_host.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/plugin.h"
#include "twkplugin/src/prefs.h"
#include "twkplugin/src/threaded_scanner.h"
#include "xphost/src/desktop/menus.h"
#include "xphost/src/sim/world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;
using twk_test::count_lines;
using twk_test::PluginHost;

// Runs frames until the log holds the text or the time is up (the scanner works on its own
// thread, the watcher waits out its burst delay).
bool run_until_logged(xphost::Host& host, const std::string& text,
                      std::chrono::milliseconds limit = 10s) {
    // The limit is tested before each frame and not during one, so a slow frame can overrun it,
    // and a limit of zero runs no frame at all. The steady clock keeps a change of the system time
    // from stretching or cutting the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        host.run_frame();
        if (host.log_contains(text))
            return true;
        // The pause leaves the other threads time to work. At 5 ms or more a turn, the default 10
        // s allows at most 2,000 frames.
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST(FrameDriver, FirstFrameQueuesOneInitialScanAndRescanTwiceQueuesOne) {
    // Debug mode keeps the trace lines in the log, and the wait below looks for one of them.
    PluginHost world(R"({"debug_mode": true})");
    world.start();
    auto& host = world.host();
    ASSERT_TRUE(run_until_logged(host, "Tarnwick:TRACE - Scanning ignore list"));
    EXPECT_EQ(count_lines(host, "TWK: Scan initial"), 1);

    // Both clicks come before the next frame, so they have to merge into one request. The count
    // below is then 2, the first scan and one rescan; a scan for each click would make it 3.
    host.menus().click("Tarnwick/Rescan datarefs and commands");
    host.menus().click("Tarnwick/Rescan datarefs and commands");
    host.run_frame();
    // Give the worker time to log every request it received.
    std::this_thread::sleep_for(300ms);
    host.run_frame();
    EXPECT_EQ(count_lines(host, "TWK: Scan initial"), 2);
}

// A world whose user's aircraft file holds one name, started; its first scan is done.
void start_with_users_aircraft(PluginHost& world) {
    // The byte 1 stands in a literal of its own because the d and e of "demo" are hex digits and
    // would be read as part of the escape. The closing NUL is added as a char, since one inside
    // the literal would be lost in the conversion to a string.
    twk_test::write_file(world.world() / xphost::World::DEFAULT_AIRCRAFT,
                         std::string("\x01", 1) + "demo/acf/name" + '\0');
    world.start();
    // A failed assertion leaves only this helper: the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(run_until_logged(world.host(), "Found 1 refs in source Aircraft"));
}

// The host tells of the user's aircraft once the plug-ins are enabled, before the first frame:
// one scan of it.
TEST(FrameDriver, TheUsersAircraftAtStartIsScannedOnce) {
    PluginHost world(R"({"debug_mode": true})");
    start_with_users_aircraft(world);
    // More frames, so that a scan queued again by a later frame would raise the count.
    world.host().run_frames(5);
    EXPECT_EQ(count_lines(world.host(), "Tarnwick:TRACE - New aircraft"), 1);
}

// A plug-in enabled after the aircraft loaded hears no message of it, and scans it all the same.
TEST(FrameDriver, WithoutAMessageTheUsersAircraftIsScannedInTheFirstFrame) {
    PluginHost world(R"({"debug_mode": true})");
    start_with_users_aircraft(world);
    // The second object is made after the load message went out, so it can learn of the aircraft
    // only in its own frames. Three of them add one scan to the one already logged, which gives 2.
    world.host().call_as(world.id(), [] {
        auto plugin = twk_test::make_plugin_object();
        for (int i = 0; i < 3; ++i)
            plugin->run_frame(1.0f / 60);
    });
    EXPECT_EQ(count_lines(world.host(), "Tarnwick:TRACE - New aircraft"), 2);
}

TEST(FrameDriver, ScanBatchesReachTheCollection) {
    PluginHost world(R"({"debug_mode": true})");
    twk_test::write_file(world.world() / "Resources" / "plugins" / "Commands.txt",
                         "sim/test/command_one\tA command\n");
    world.start();
    ASSERT_TRUE(run_until_logged(world.host(), "refs in source TWKInternalList"));
    // There is no second wait here, so the ignore file's batch has to be logged no later than the
    // internal list's.
    EXPECT_GE(count_lines(world.host(), "Tarnwick:DEBUG - Found 1 refs in source IgnoreFile"), 1);
}

TEST(FrameDriver, ChangedPluginFileReloadsOnlyWhenSwitchedOn) {
    for (const bool reload : {false, true}) {
        PluginHost world(reload ? R"({"debug_mode": true, "auto_reload_plugins": true})"
                                : R"({"debug_mode": true, "auto_reload_plugins": false})");
        std::filesystem::create_directories(world.plugin_path().parent_path());
        // The file must exist before the start, as one that is missing cannot be watched.
        twk_test::write_file(world.plugin_path(), "first");
        world.start();
        auto& host = world.host();
        host.run_frame();
        twk_test::write_file(world.plugin_path(), "second");
        // The event is logged with either setting. Waiting for it gives the count of 0 its
        // meaning: the change was noticed and still no reload followed.
        ASSERT_TRUE(run_until_logged(host, "Tarnwick:DEBUG - File changed event: ")) << reload;
        host.run_frame();
        EXPECT_EQ(host.plugins().reload_count(), reload ? 1 : 0);
    }
}

TEST(FrameDriver, AFileThatCannotBeWatchedIsLoggedAndTheOthersStillAre) {
    PluginHost world(R"({"debug_mode": true})");
    const auto gone = world.world() / "Resources" / "plugins" / "gone.xpl";
    // The fake is added before the start, and its file is never created, so the watch on it has to
    // fail.
    world.make_host().plugins().add_fake({"Gone", gone.string(), "test.gone", "no file"});
    std::filesystem::create_directories(world.plugin_path().parent_path());
    twk_test::write_file(world.plugin_path(), "first");
    world.start();
    auto& host = world.host();
    host.run_frame();
    EXPECT_EQ(count_lines(host, "Tarnwick:ERROR - Failed to watch file " + gone.string() + ": "),
              1);
    twk_test::write_file(world.plugin_path(), "second");
    EXPECT_TRUE(run_until_logged(host, "Tarnwick:DEBUG - File changed event: modify " +
                                           world.plugin_path().string()));
}

TEST(FrameDriver, WithoutAWatcherEventIntakeEndsAtOnce) {
    PluginHost world;
    world.start();
    // A plug-in object whose watcher's thread ended: the event queue's sender is gone.
    auto [sender, receiver] = kolv::make_channel<kolv::FileEvent>();
    // The watcher gets a channel of its own, so it holds no sender for the queue handed over as
    // file_events. Dropping the one sender below therefore closes that queue before the first
    // frame.
    auto plugin = twk::TWKPlugin::create(
        {.prefs_path = {},
         .prefs = std::make_shared<twk::TWKPrefs>(),
         .datarefs = std::nullopt,
         .refs = std::make_shared<twk::RefRecords>(),
         .scanner = std::make_shared<twk::ThreadedScanner>(),
         .file_watcher =
             kolv::make_memory_file_watcher(kolv::make_channel<kolv::FileEvent>().first).watcher,
         .file_events = std::move(receiver)});
    { auto dropped = std::move(sender); }
    // In X-Plane's flight loop convention -1 asks for a call on the next frame, so losing the
    // watcher does not end the driver.
    EXPECT_EQ(plugin->run_frame(1.0f / 60), -1.0f);
    EXPECT_FALSE(plugin->has_file_watcher());
}

TEST(FrameDriver, SecondRunReadsTheNamesAndSettingsOfTheFirst) {
    PluginHost world(R"({"debug_mode": true})");
    twk_test::write_file(world.world() / "Resources" / "plugins" / "Commands.txt",
                         "sim/test/command_one\tA command\n");
    world.start();
    // The stop saves the names known by then, so the command has to be found first.
    ASSERT_TRUE(run_until_logged(world.host(), "Found 1 refs in source Xplane"));
    world.host().menus().click("Tarnwick/Update rate/5 Hz");
    world.stop();
    // The newline right after the name shows that the description behind the tab is not saved.
    const auto commands = twk_test::read_file(world.prefs_dir() / "twk_last_run_commandrefs.txt");
    EXPECT_NE(commands.find("sim/test/command_one\n"), std::string::npos);

    // A new host on the same world folder: the rate clicked in the first run has to come back from
    // the saved preferences.
    world.make_host();
    world.start();
    ASSERT_TRUE(run_until_logged(world.host(), "refs in source ListFile"));
    EXPECT_EQ(world.host().menus().check_state("Tarnwick/Update rate/5 Hz"), xplm_Menu_Checked);
}

} // namespace
