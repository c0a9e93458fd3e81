// Start and stop of the plug-in inside the host: order, log lines, info, failures.
#include "tests/twkplugin/host/plugin_host.h"
#include "twkplugin/src/plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using twk_test::count_lines;
using twk_test::PluginHost;

// Index of the first log line containing text, or -1.
int line_index(xphost::Host& host, const std::string& text) {
    // The search starts at the first line of the log each time, so a text logged more than once
    // gives its earliest place.
    const auto lines = host.log_lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return static_cast<int>(i);
    // Since 0 is a valid index, the tests ask for at least 0 when a line must be there and for -1
    // when it must not.
    return -1;
}

xphost::PluginInfo info_of(PluginHost& world) {
    xphost::PluginInfo info;
    world.host().plugins().info(world.id(), info);
    return info;
}

TEST(Lifecycle, FirstRunLogsBannerUsesDefaultsAndWritesPrefsAtStop) {
    // No preferences are given, so there is no file to load. That is logged as an error, yet the
    // start goes on with defaults.
    PluginHost world;
    world.start();
    auto& host = world.host();
    EXPECT_GE(line_index(host, "Tarnwick:INFO - Tarnwick by "), 0);
    EXPECT_GE(line_index(host, "Tarnwick:INFO - Version 2.0.1"), 0);
    // The filter is still at trace while the preferences are read, then info.
    EXPECT_GE(line_index(host, "Tarnwick:TRACE - Plugin init: load prefs"), 0);
    EXPECT_GE(line_index(host, "Tarnwick:ERROR - Error loading prefs from " +
                                   (world.prefs_dir() / "tarnwick.json").string() + ": "),
              0);
    // This trace step comes right after the loading of the preferences, so its absence shows that
    // the filter has gone up to info by then.
    EXPECT_EQ(line_index(host, "Plugin init: default font"), -1);
    EXPECT_EQ(info_of(world).name, "Tarnwick");
    EXPECT_EQ(info_of(world).signature, "com.hollin.tarnwick");
    EXPECT_EQ(info_of(world).description, "View and edit X-Plane Datarefs");

    world.stop();
    const std::string saved = twk_test::read_file(world.prefs_dir() / "tarnwick.json");
    // The settings were never given, so finding them in the file shows that the stop writes
    // defaults out too.
    EXPECT_NE(saved.find("\"impersonate_dre\": false"), std::string::npos);
    EXPECT_NE(saved.find("\"auto_reload_plugins\": false"), std::string::npos);
}

TEST(Lifecycle, DebugModeLogsEveryStartAndStopStepInOrder) {
    PluginHost world(R"({"debug_mode": true})");
    world.start();
    // Starting at -1 makes one comparison catch both faults: a step out of order has a smaller
    // index than the one before, and a missing step gives -1, which is greater than no earlier
    // value, not even this first one.
    int previous = -1;
    for (const char* step : {"Plugin init: load prefs", "Plugin init: default font",
                             "Plugin init: provided datarefs init", "Plugin init: scanner init",
                             "Plugin init: file watcher init", "Plugin init: plugin object",
                             "Plugin init: flight loop callback", "Plugin init: menu",
                             "Plugin init: windows", "Plugin init: done"}) {
        const int at = line_index(world.host(), std::string("Tarnwick:TRACE - ") + step);
        EXPECT_GT(at, previous) << step;
        previous = at;
    }
    world.stop();
    // The stop steps are compared only with each other, so the chain begins anew.
    previous = -1;
    for (const char* step : {"Plugin saving windows", "Plugin saving preferences file",
                             "Plugin saving all refs files", "Plugin dropping."}) {
        const int at = line_index(world.host(), std::string("Tarnwick:TRACE - ") + step);
        EXPECT_GT(at, previous) << step;
        previous = at;
    }
}

TEST(Lifecycle, UnwritablePrefsAreLoggedAndTheLastRunListsStillWritten) {
    PluginHost world;
    // A folder where the file should be: it can be neither read nor replaced.
    const auto prefs_file = world.prefs_dir() / "tarnwick.json";
    // The folder inside matters: an empty folder could be removed or renamed over, while one with
    // content makes the save fail.
    std::filesystem::create_directories(prefs_file / "inside");
    world.start();
    EXPECT_GE(line_index(world.host(),
                         "Tarnwick:ERROR - Error loading prefs from " + prefs_file.string() + ": "),
              0);
    world.stop();
    EXPECT_GE(line_index(world.host(), "Tarnwick:ERROR - Error saving preferences file to " +
                                           prefs_file.string() + ": "),
              0);
    EXPECT_TRUE(std::filesystem::is_directory(prefs_file / "inside"));
    // The preferences are saved before the lists, so a stop that gave up at the first error would
    // leave these two files out.
    EXPECT_TRUE(std::filesystem::exists(world.prefs_dir() / "twk_last_run_datarefs.txt"));
    EXPECT_TRUE(std::filesystem::exists(world.prefs_dir() / "twk_last_run_commandrefs.txt"));
    EXPECT_EQ(line_index(world.host(), "Error writing datarefs and commands"), -1);
}

TEST(Lifecycle, ImpersonatesOnlyWhenTheOtherPluginIsAbsent) {
    {
        PluginHost world(R"({"impersonate_dre": true})");
        world.start();
        EXPECT_EQ(info_of(world).name, "DataRefEditor");
        EXPECT_EQ(info_of(world).signature, "xplanesdk.examples.DataRefEditor");
        EXPECT_EQ(info_of(world).description, "A plugin that shows all data refs!.");
        EXPECT_GE(line_index(world.host(), "Tarnwick:INFO - Impersonating DataRefEditor"), 0);
        // The host has to find the plug-in under the borrowed signature, as other plug-ins would
        // when they look for the editor.
        EXPECT_EQ(world.host().plugins().find_by_signature("xplanesdk.examples.DataRefEditor"),
                  world.id());
    }
    {
        PluginHost world(R"({"impersonate_dre": true})");
        // The other plug-in has to be there before the start, because the name and signature are
        // settled during it. The setting is the same as above, so only its presence makes the
        // difference.
        world.make_host().plugins().add_fake(
            {"DataRefEditor", "/dre.xpl", "xplanesdk.examples.DataRefEditor", "the other"});
        world.start();
        EXPECT_EQ(info_of(world).name, "Tarnwick");
        EXPECT_EQ(line_index(world.host(), "Impersonating DataRefEditor"), -1);
    }
}

TEST(Lifecycle, HostBuffersReceiveAtMost255BytesAndNul) {
    char buffer[300];
    // The filling shows where writing ends: 400 letters are cut to 255, the NUL goes to index 255,
    // and index 256, the first byte past a 256-byte host buffer, must still hold its x.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    twk::copy_to_host_buffer(buffer, std::string(400, 'a'));
    EXPECT_EQ(std::string(buffer), std::string(255, 'a'));
    EXPECT_EQ(buffer[256], 'x');
    // The length of 3 is given because the literal alone would end at its inner NUL. Such a text
    // is replaced as a whole, not cut to "a".
    twk::copy_to_host_buffer(buffer, std::string("a\0b", 3));
    EXPECT_EQ(std::string(buffer), "<invalid>");
}

TEST(Lifecycle, FailedStartLeavesNoStateAndALaterStartWorks) {
    {
        // A preferences folder whose path is not UTF-8 cannot be used.
        PluginHost world(std::nullopt, "world-\xff");
        // The byte 0xff occurs in no valid UTF-8 text, so the folder's path cannot be converted.
        world.start();
        auto& host = world.host();
        EXPECT_GE(line_index(host, "Plugin failed to start: invalid utf-8"), 0);
        EXPECT_GE(line_index(host, "Tarnwick:ERROR - invalid utf-8"), 0);
        EXPECT_FALSE(host.plugins().is_enabled(world.id()));
        // The message goes straight to the entry point although no plug-in object exists. It and
        // the frames after it must simply return.
        XPluginReceiveMessage(0, XPLM_MSG_PLANE_LOADED, nullptr);
        host.run_frames(2);
    }
    PluginHost world;
    world.start();
    EXPECT_EQ(info_of(world).name, "Tarnwick");
}

TEST(Lifecycle, MissingNativePathsAbandonsTheStart) {
    PluginHost world;
    // The feature is taken away before the start, which asks for it ahead of any logging: unlike
    // the failed start above, this one leaves no line at all.
    world.make_host().plugins().remove_feature("XPLM_USE_NATIVE_PATHS");
    world.start();
    EXPECT_EQ(line_index(world.host(), "Tarnwick:"), -1);
    EXPECT_FALSE(world.host().plugins().is_enabled(world.id()));
}

TEST(Lifecycle, SecondStartInTheProcessKeepsTheFirstSink) {
    for (int run = 0; run < 2; ++run) {
        PluginHost world;
        world.start();
        // Every start after the first one in this process meets the sink already installed.
        if (run == 1) {
            // Only the second run is checked, since an earlier test in the same process may have
            // installed the sink before the first. The line shows without debug mode because the
            // filter is still at trace that early.
            EXPECT_GE(line_index(world.host(), "Tarnwick:TRACE - Failed to set logger; perhaps we "
                                               "already have one? Reason: "),
                      0);
        }
        EXPECT_GE(line_index(world.host(), "Tarnwick:INFO - Version 2.0.1"), 0);
    }
}

TEST(Lifecycle, MessagesAreDispatchedByNumber) {
    PluginHost world(R"({"debug_mode": true})");
    world.start();
    auto& host = world.host();
    auto& plugins = host.plugins();
    // The user's aircraft at start is scanned in the first frame; after that an AI aircraft's
    // load is ignored, and the user's triggers an aircraft scan on the next frame.
    host.run_frames(1);
    EXPECT_EQ(count_lines(host, "Tarnwick:TRACE - New aircraft"), 1);
    // X-Plane passes the aircraft's index as the parameter: 1 is an AI aircraft, and the null
    // pointer further down is index 0, the user's own.
    plugins.send_message_from(0, world.id(), XPLM_MSG_PLANE_LOADED, reinterpret_cast<void*>(1));
    host.run_frames(1);
    EXPECT_EQ(count_lines(host, "Tarnwick:TRACE - New aircraft"), 1);
    plugins.send_message_from(0, world.id(), XPLM_MSG_PLANE_LOADED, nullptr);
    host.run_frames(1);
    EXPECT_EQ(count_lines(host, "Tarnwick:TRACE - New aircraft"), 2);

    // The parameter is logged in hex, the sender and the message number in decimal.
    plugins.send_message_from(7, world.id(), 4242, reinterpret_cast<void*>(0x1f));
    EXPECT_GE(line_index(host, "Tarnwick:DEBUG - Received unexpected message. From: 7 message "
                               "4242 param 0x1f"),
              0);
    // A negative number must leave no such line, although its sender is the same.
    plugins.send_message_from(7, world.id(), -5, nullptr);
    EXPECT_EQ(line_index(host, "message -5"), -1);
}

} // namespace
