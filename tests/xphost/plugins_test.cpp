// Plug-ins: ids and info, start and stop order, a failed start, messages, reload, world loading.
#include "xphost/src/host.h"
#include "xphost/src/sim/flight_loops.h"
#include "xphost/src/sim/plugins.h"

#include "tests/xphost/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using xphost::PluginEntryPoints;

// The shared log to which the entry points built by recording() append, so its order is the order
// in which the host called them. A test adds such plug-ins to the host, starts it, triggers
// something and compares the whole vector. The Plugins fixture empties it for each test, and tests
// interested only in later events clear it again after host.start().
std::vector<std::string> EVENTS;

// A plug-in that records its entry points as "<name>:<entry>".
PluginEntryPoints recording(const std::string& name, int start_result = 1) {
    PluginEntryPoints e;
    // The lambdas capture by value because the host calls them long after recording() has
    // returned. The signature becomes "test." plus the name, which is what the tests look up.
    e.start = [=](char* n, char* sig, char* desc) {
        EVENTS.push_back(name + ":start");
        std::strcpy(n, name.c_str());
        std::strcpy(sig, ("test." + name).c_str());
        std::strcpy(desc, "recording");
        return start_result;
    };
    e.enable = [=] {
        EVENTS.push_back(name + ":enable");
        return 1;
    };
    e.disable = [=] { EVENTS.push_back(name + ":disable"); };
    e.stop = [=] { EVENTS.push_back(name + ":stop"); };
    // XPLMGetMyID() is read inside the handler, so the entry also shows which plug-in the host
    // takes to be running. A message 7 from plug-in 1 to plug-in 2, named b, is logged as
    // b:msg7:from1:me2.
    e.receive_message = [=](XPLMPluginID from, int msg, void*) {
        EVENTS.push_back(name + ":msg" + std::to_string(msg) + ":from" + std::to_string(from) +
                         ":me" + std::to_string(XPLMGetMyID()));
    };
    return e;
}

class Plugins : public ::testing::Test {
protected:
    Plugins() { EVENTS.clear(); }
    xphost::Host host{xphost_test::bare_host()};
};

// Each step covers both plug-ins before the next begins. At stop it is the steps that run
// backwards, not the plug-ins: a is still handled before b in disable and in stop.
TEST_F(Plugins, StartsAllThenEnablesAllAndStopsInReverseSteps) {
    host.plugins().add_in_process("/p/a.xpl", recording("a"));
    host.plugins().add_in_process("/p/b.xpl", recording("b"));
    host.start();
    host.stop();
    // Once all are enabled, each hears that the user's aircraft (index 0) has loaded.
    EXPECT_EQ(EVENTS, (std::vector<std::string>{"a:start", "b:start", "a:enable", "b:enable",
                                                "a:msg102:from0:me1", "b:msg102:from0:me2",
                                                "a:disable", "b:disable", "a:stop", "b:stop"}));
    // The simulator itself counts as one plug-in, at index 0, so 1 means that none of the added
    // ones is left.
    EXPECT_EQ(XPLMCountPlugins(), 1);
}

TEST_F(Plugins, IdsInfoAndLookups) {
    const XPLMPluginID a = host.plugins().add_in_process("/p/a.xpl", recording("a"));
    host.start();
    EXPECT_EQ(XPLMCountPlugins(), 2);
    EXPECT_EQ(XPLMGetNthPlugin(0), XPLM_PLUGIN_XPLANE);
    EXPECT_EQ(XPLMGetNthPlugin(1), a);
    EXPECT_EQ(XPLMFindPluginBySignature("test.a"), a);
    EXPECT_EQ(XPLMFindPluginBySignature("nobody"), XPLM_NO_PLUGIN_ID);
    EXPECT_EQ(XPLMFindPluginByPath("/p/a.xpl"), a);
    EXPECT_EQ(XPLMFindPluginByPath("/p/none.xpl"), XPLM_NO_PLUGIN_ID);
    char name[256] = {}, path[256] = {};
    // Null pointers leave out the fields the caller does not want, here the signature and the
    // description.
    XPLMGetPluginInfo(a, name, path, nullptr, nullptr);
    EXPECT_STREQ(name, "a");
    EXPECT_STREQ(path, "/p/a.xpl");
    EXPECT_TRUE(XPLMIsPluginEnabled(a));
    XPLMDisablePlugin(a);
    EXPECT_FALSE(XPLMIsPluginEnabled(a));
    EXPECT_TRUE(XPLMEnablePlugin(a));
    EXPECT_TRUE(host.log_contains("Loaded: /p/a.xpl (test.a)."));
}

TEST_F(Plugins, LongInfoIsCutTo255Bytes) {
    const std::string long_name(400, 'n');
    host.plugins().add_fake({long_name, "/p/long.xpl", "test.long", ""});
    host.start();
    char name[256];
    // The fill leaves no zero byte in the buffer, so strlen can give 255 only if the host itself
    // wrote the terminator into the last of the 256 bytes.
    std::memset(name, 'x', sizeof name);
    XPLMGetPluginInfo(XPLMFindPluginBySignature("test.long"), name, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::strlen(name), 255u);
}

TEST_F(Plugins, AStartReturningZeroUnloadsThePluginAndWhatItCreated) {
    PluginEntryPoints e = recording("bad", 0);
    // A copy of the recording start is needed because e.start is replaced next. The wrapper
    // creates and schedules a loop first, then calls the copy, which fills in the names and
    // returns the 0 that makes the start fail.
    auto start = e.start;
    e.start = [start](char* n, char* s, char* d) {
        XPLMCreateFlightLoop_t p{sizeof(XPLMCreateFlightLoop_t), 0,
                                 [](float, float, int, void*) { return -1.0f; }, nullptr};
        XPLMScheduleFlightLoop(XPLMCreateFlightLoop(&p), -1.0f, 1);
        return start(n, s, d);
    };
    host.plugins().add_in_process("/p/bad.xpl", e);
    host.start();
    EXPECT_EQ(XPLMCountPlugins(), 1);
    EXPECT_EQ(XPLMFindPluginBySignature("test.bad"), XPLM_NO_PLUGIN_ID);
    EXPECT_EQ(host.flight_loops().count(), 0);
    // Neither disable nor stop is called after a failed start, so the flight loop has to be
    // removed by the host, not by the plug-in.
    EXPECT_EQ(EVENTS, std::vector<std::string>{"bad:start"});
    EXPECT_FALSE(host.log_contains("Loaded: /p/bad.xpl"));
}

// What a plug-in leaves registered at stop would be called into an unloaded library: the host
// drops it and says what it was, so a leak in a plug-in's teardown shows in the log.
TEST(PluginUnload, WhatAPluginLeavesBehindIsLogged) {
    // Both runs register the same two objects in start and differ only in what stop does, so the
    // log line must appear in the first and be absent in the second.
    for (const bool tidy : {false, true}) {
        SCOPED_TRACE(tidy);
        xphost::Host h{xphost_test::bare_host()};
        // Static storage lets start and the captureless stop share these handles. Each pass sets
        // them anew in start before stop uses them.
        static XPLMFlightLoopID loop = nullptr;
        static XPLMDataRef ref = nullptr;
        PluginEntryPoints e = recording("leaky");
        auto start = e.start;
        e.start = [start](char* n, char* s, char* d) {
            XPLMCreateFlightLoop_t p{sizeof(XPLMCreateFlightLoop_t), 0,
                                     [](float, float, int, void*) { return -1.0f; }, nullptr};
            loop = XPLMCreateFlightLoop(&p);
            ref = XPLMRegisterDataAccessor("leaky/value", xplmType_Int, 0, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            return start(n, s, d);
        };
        // This takes the place of the recording stop and gives back both objects, so the host
        // finds nothing to drop at unload.
        if (tidy)
            e.stop = [] {
                XPLMDestroyFlightLoop(loop);
                XPLMUnregisterDataAccessor(ref);
            };
        h.plugins().add_in_process("/p/leaky.xpl", e);
        h.start();
        h.stop();
        EXPECT_EQ(h.log_contains(
                      "Plugin /p/leaky.xpl left behind at unload: 1 flight loops, 1 datarefs."),
                  !tidy);
        // The shorter text also catches a leak line with other counts, which the exact text above
        // would let pass in the tidy run.
        EXPECT_EQ(h.log_contains("left behind"), !tidy);
    }
}

TEST_F(Plugins, MessagesReachEnabledPluginsAsThemselves) {
    const XPLMPluginID a = host.plugins().add_in_process("/p/a.xpl", recording("a"));
    const XPLMPluginID b = host.plugins().add_in_process("/p/b.xpl", recording("b"));
    host.start();
    EVENTS.clear();
    // call_as makes a the calling plug-in while the lambda runs; that is where the sender id in
    // b's entry comes from.
    host.call_as(a, [&] { XPLMSendMessageToPlugin(b, 7, nullptr); });
    const std::string sa = std::to_string(a), sb = std::to_string(b);
    EXPECT_EQ(EVENTS, std::vector<std::string>{"b:msg7:from" + sa + ":me" + sb});
    XPLMDisablePlugin(b);
    EVENTS.clear();
    // With XPLM_NO_PLUGIN_ID as the target the message is a broadcast. The sender a gets its own
    // message, while b, disabled just before, gets nothing.
    host.call_as(a, [] { XPLMSendMessageToPlugin(XPLM_NO_PLUGIN_ID, 8, nullptr); });
    EXPECT_EQ(EVENTS, std::vector<std::string>{"a:msg8:from" + sa + ":me" + sa});
}

TEST_F(Plugins, AReloadAskedForInACallbackWaitsUntilTheCallbackReturns) {
    PluginEntryPoints e = recording("r");
    e.receive_message = [](XPLMPluginID, int message, void*) {
        // The host sends this message during start, so answering it with a reload request would
        // set off a reload before the test has asked for one.
        if (message == XPLM_MSG_PLANE_LOADED)
            return;
        XPLMReloadPlugins();
        EVENTS.push_back("after-request");
    };
    host.plugins().add_in_process("/p/r.xpl", e);
    host.start();
    EVENTS.clear();
    XPLMSendMessageToPlugin(XPLMFindPluginBySignature("test.r"), 1, nullptr);
    // "after-request" comes before "r:disable", so XPLMReloadPlugins returned to the handler
    // before anything was unloaded. The full stop and start has then run by the time the send
    // returns.
    EXPECT_EQ(EVENTS, (std::vector<std::string>{"after-request", "r:disable", "r:stop", "r:start",
                                                "r:enable"}));
    EXPECT_EQ(host.plugins().reload_count(), 1);
    EXPECT_NE(XPLMFindPluginBySignature("test.r"), XPLM_NO_PLUGIN_ID);
}

TEST_F(Plugins, NativePathsCanBeEnabledOrBeMissing) {
    EXPECT_TRUE(XPLMHasFeature("XPLM_USE_NATIVE_PATHS"));
    EXPECT_FALSE(XPLMIsFeatureEnabled("XPLM_USE_NATIVE_PATHS"));
    XPLMEnableFeature("XPLM_USE_NATIVE_PATHS", 1);
    EXPECT_TRUE(XPLMIsFeatureEnabled("XPLM_USE_NATIVE_PATHS"));
    // Removal wins over the enabled state set above: the feature is then reported like a name that
    // never existed.
    host.plugins().remove_feature("XPLM_USE_NATIVE_PATHS");
    EXPECT_FALSE(XPLMHasFeature("XPLM_USE_NATIVE_PATHS"));
    EXPECT_FALSE(XPLMHasFeature("XPLM_NO_SUCH_FEATURE"));
}

TEST(Versions, ReportsTheConfiguredSimulatorAndSdk410) {
    xphost::HostOptions options = xphost_test::bare_host();
    options.xp_version = 11550;
    xphost::Host host(options);
    int xplane = 0, xplm = 0;
    XPLMHostApplicationID id = 0;
    XPLMGetVersions(&xplane, &xplm, &id);
    EXPECT_EQ(xplane, 11550);
    EXPECT_EQ(xplm, 410);
    EXPECT_EQ(id, xplm_Host_XPlane);
    // Each output is optional; this call has only to return without writing through a null
    // pointer.
    XPLMGetVersions(nullptr, nullptr, nullptr);
}

// The demo plug-in, built beside the tests.
std::filesystem::path demo_xpl() {
    return std::filesystem::path(TWK_BINARY_DIR) / "xphost_plugins" / "DemoAircraft" / "lin_x64" /
           "DemoAircraft.xpl";
}

TEST(PluginFolders, LoadsFatFoldersAndLooseFilesFromTheWorld) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(fs::exists(demo_xpl())) << demo_xpl();
    xphost_test::TempDir world;
    const fs::path plugins = world.path() / "Resources" / "plugins";
    // The first three are the layouts the host must find: a named folder with lin_x64, the older
    // 64/lin.xpl, and a file directly in plugins. The mac_x64 copy is the same loadable library,
    // so only its folder can keep it out of the list.
    for (const char* rel :
         {"Fat/lin_x64/Fat.xpl", "Old/64/lin.xpl", "loose.xpl", "Mac/mac_x64/Mac.xpl"}) {
        fs::create_directories((plugins / rel).parent_path());
        fs::copy_file(demo_xpl(), plugins / rel);
    }
    // Path and name fit the lin_x64 layout, so the host tries this file, fails to open it, logs
    // that and carries on with the others.
    fs::create_directories(plugins / "Broken" / "lin_x64");
    std::ofstream(plugins / "Broken" / "lin_x64" / "Broken.xpl") << "not a library";

    xphost::Host host({.world_dir = world.path(), .load_world_lists = false});
    host.start();
    std::vector<std::string> loaded;
    // Index 0 is the simulator, which is also included in the count, so the loaded plug-ins start
    // at 1.
    for (int i = 1; i < XPLMCountPlugins(); ++i) {
        char path[256] = {};
        XPLMGetPluginInfo(XPLMGetNthPlugin(i), nullptr, path, nullptr, nullptr);
        loaded.push_back(fs::path(path).lexically_relative(plugins).string());
    }
    EXPECT_EQ(loaded,
              (std::vector<std::string>{"Fat/lin_x64/Fat.xpl", "Old/64/lin.xpl", "loose.xpl"}));
    EXPECT_TRUE(host.log_contains("Failed to load plugin"));
    // Each copy is a real library running against the host.
    EXPECT_NE(XPLMFindDataRef("demo/aircraft/tank_levels"), nullptr);
    EXPECT_NE(XPLMFindCommand("demo/aircraft/cycle_beacon"), nullptr);
    host.stop();
    // The demo's dataref must go with its library; a handle that could still be found would lead
    // into unloaded code.
    EXPECT_EQ(XPLMFindDataRef("demo/aircraft/tank_levels"), nullptr);
}

} // namespace

// The SDK belongs to the simulator's main thread: a call from another thread stops the host at
// once, in every build; the log alone takes lines from anywhere.
TEST(MainThread, AnSdkCallFromAnotherThreadStopsTheHost) {
    // In this style the child runs the test binary afresh instead of continuing from a bare fork,
    // which matters for a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            xphost::Host host(xphost::HostOptions::bare());
            std::thread([] { XPLMGetElapsedTime(); }).join();
        },
        "called from a thread other than the simulator's main thread");
    // The host in the death statement existed only in the child process, so the parent needs its
    // own for the rest.
    xphost::Host host(xphost::HostOptions::bare());
    std::thread([] { XPLMDebugString("from a worker\n"); }).join();
    EXPECT_TRUE(host.log_contains("from a worker"));
    EXPECT_EQ(XPLMGetElapsedTime(), host.elapsed_time());
}
