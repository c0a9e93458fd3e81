// Sizes no real simulator has, from files and peers, inside the running plug-in.
#include "tests/twkplugin/host/plugin_host.h"
#include "twkcommon/src/search/searcher.h"
#include "twkplugin/src/plugin.h"
#include "twkplugin/src/search_api.h"
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/sim/datarefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using twk_test::PluginHost;
namespace fs = std::filesystem;

void collect(void* refcon, const char* name) {
    static_cast<std::vector<std::string>*>(refcon)->emplace_back(name);
}

std::vector<std::string> search(XPLMPluginID to, const char* terms) {
    std::vector<std::string> names;
    twk::SearchRequest request{40, 0x3, &names, collect, terms, 0};
    XPLMSendMessageToPlugin(to, twk::MSG_SEARCH, &request);
    return names;
}

// A last-run list holding one huge line: the name is refused with a log line, the names around
// it still resolve. A peer array claiming 2^31 elements is read only to its prefix.
TEST(HostileSizes, AHugeListLineIsRefusedAndAHugeArrayReadToItsPrefix) {
    PluginHost world(R"({"debug_mode": true})");
    auto& host = world.make_host();
    host.datarefs().define("list/before", xphost::DataType::Int, false);
    host.datarefs().define("list/after", xphost::DataType::Int, false);
    const std::string huge(2 << 20, 'x');
    host.datarefs().define(huge.substr(0, 5000), xphost::DataType::Int, false);
    twk_test::write_file(world.prefs_dir() / "twk_last_run_datarefs.txt",
                         "list/before\n" + huge + "\nlist/after\n");
    int largest_ask = 0;
    xphost::Accessors claims;
    claims.read_floats = [&](float* out, int, int max) {
        if (out == nullptr)
            return std::numeric_limits<int>::max();
        largest_ask = std::max(largest_ask, max);
        return 0;
    };
    const XPLMPluginID peer = host.plugins().add_fake({"Peer", "/peer.xpl", "test.peer", ""});
    host.datarefs().define_accessor("peer/huge", xplmType_FloatArray, false, claims, peer);
    const XPLMPluginID twk = world.start();

    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!host.log_contains("Refused 1 names longer than 4096 bytes from source ListFile") &&
           std::chrono::steady_clock::now() < end) {
        host.run_frame();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(host.log_contains(
        "Tarnwick:WARN - Refused 1 names longer than 4096 bytes from source ListFile"));
    host.run_frames(2);
    host.call_as(peer, [&] {
        EXPECT_EQ(search(twk, "list/"), (std::vector<std::string>{"list/after", "list/before"}));
        const char* name = "peer/huge";
        XPLMSendMessageToPlugin(twk, twk::MSG_ADD_DATAREF, const_cast<char*>(name));
        EXPECT_EQ(search(twk, "peer/huge"), std::vector<std::string>{"peer/huge"});
    });
    host.run_frames(3);
    EXPECT_EQ(largest_ask, 4096);
    world.stop();
}

// An aircraft whose folder is a chain of 1,900 folders (as deep as a path may go): the scan the
// user's aircraft starts is under way when the plug-in stops, and the stop does not wait for it
// to walk the chain. The walk leaves out what is past its depth bound, and says so.
TEST(HostileSizes, AStopDuringTheScanOfADeepAircraftDoesNotWaitForIt) {
    PluginHost world(R"({"debug_mode": true})");
    const auto aircraft = world.world() / "Aircraft" / "Demo";
    fs::create_directories(aircraft);
    fs::path deep = aircraft / "objects";
    for (int depth = 0; depth < 1900; ++depth) {
        fs::create_directory(deep);
        deep /= "d";
    }
    twk_test::write_file(aircraft / "Demo.acf", "acf");
    twk_test::write_file(deep / "last.obj", "obj");
    auto& host = world.make_host();
    const XPLMPluginID twk = world.start();
    host.plugins().send_message_from(0, twk, XPLM_MSG_PLANE_LOADED, nullptr);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!host.log_contains("Worker message received Aircraft") &&
           std::chrono::steady_clock::now() < until) {
        host.run_frame();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(host.log_contains("Worker message received Aircraft"));
    const auto stop_start = std::chrono::steady_clock::now();
    world.stop();
    const auto stop_took = std::chrono::steady_clock::now() - stop_start;
    // Far above what the stop takes, far below what walking the chain took.
    EXPECT_LT(stop_took, 1s) << std::chrono::duration<double>(stop_took).count() << " s";
    EXPECT_TRUE(host.log_contains("folders more than 64 folders deep in " + aircraft.string()));
}

// Saved windows, each searching for term, at a place of its own.
std::string saved_windows(std::size_t count, const std::string& term) {
    std::string windows;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string left = std::to_string(10 + i % 40 * 5),
                          top = std::to_string(700 - i % 40);
        windows +=
            std::string(i == 0 ? "" : ",") + R"({"search_term": ")" + term + R"(", "pos_left": )" +
            left + R"(, "pos_top": )" + top + R"(, "pos_right": )" +
            std::to_string(std::stoi(left) + 400) + R"(, "pos_bottom": 100, "regex": false,)" +
            R"( "case_sensitive": false, "datarefs_commands": "all", "change_filter": "all"})";
    }
    return R"({"debug_mode": true, "windows": [)" + windows + "]}";
}

std::size_t count_in(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Many more saved windows than fit a screen: the first ones come back, the rest are left out
// with a log line, and are gone from the file the stop saves.
TEST(HostileSizes, AtMostFiftySavedWindowsAreRestored) {
    PluginHost world(saved_windows(500, "sim/"));
    world.start();
    world.host().run_frames(3);
    std::size_t shown = 0;
    for (const auto& w : world.host().windows().list())
        shown += w.visible && w.title.rfind("sim/", 0) == 0;
    EXPECT_EQ(shown, twk::MAX_RESTORED_WINDOWS);
    EXPECT_TRUE(world.host().log_contains(
        "Tarnwick:WARN - Restoring the first 50 of 500 saved search windows"));
    world.stop();
    EXPECT_EQ(count_in(twk_test::read_file(world.prefs_dir() / "tarnwick.json"), "search_term"),
              twk::MAX_RESTORED_WINDOWS);
}

// A saved regular-expression search, and 20 peer datarefs on which the pattern runs into the
// engine's match limit beside the 7 it matches: the window lists all of them, the title counts
// the names the pattern could not decide, its message gives the engine's reason, and the field is
// marked.
TEST(HostileSizes, ASearchThatRunsIntoTheMatchLimitSaysSoAndDropsNoMatch) {
    std::string prefs = saved_windows(1, "^t/(x+x+)+y$");
    prefs.replace(prefs.find(R"("regex": false)"), 14, R"("regex": true)");
    PluginHost world(prefs);
    auto& host = world.make_host();
    const XPLMPluginID peer = host.plugins().add_fake({"Peer", "/peer.xpl", "test.peer", ""});
    // Registered, and so searched, before the names the pattern matches.
    for (int i = 0; i < 20; ++i)
        host.datarefs().define_accessor("t/" + std::string(40, 'x') + "yz" + std::to_string(i),
                                        xplmType_Int, false, {}, peer);
    for (int i = 1; i <= 7; ++i)
        host.datarefs().define_accessor("t/" + std::string(static_cast<std::size_t>(2 * i), 'x') +
                                            "y",
                                        xplmType_Int, false, {}, peer);
    world.start();
    // The term may be cut to the title bar; the count always shows.
    const auto titles = [&] {
        std::string all;
        for (const auto& w : host.windows().list())
            all += w.title + "\n";
        return all;
    };
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (titles().find("(27, 20 unsure)\n") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        host.run_frame();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_NE(titles().find("(27, 20 unsure)\n"), std::string::npos) << titles();
    world.stop();
}

// A saved search text far past the limits (one term of 100 kB among ordinary ones, and more terms
// than a search takes) is held to them as it is read, with a log line: the window and the file
// the stop saves hold only the terms the limits let through.
TEST(HostileSizes, ASavedSearchTextIsHeldToTheSearchLimitsAsItIsRead) {
    std::string many;
    for (std::size_t i = 0; i < twk::MAX_SEARCH_TERMS + 10; ++i)
        many += " t" + std::to_string(i);
    const std::string huge(100'000, 'x');
    PluginHost world(saved_windows(1, "sim/ " + huge + many));
    world.start();
    world.host().run_frames(3);
    EXPECT_TRUE(world.host().log_contains(
        "Tarnwick:WARN - Saved search text of " + std::to_string(huge.size() + many.size() + 5) +
        " bytes is past the search limits (1 terms longer than 4096 bytes, 11 terms past the "
        "first 256): kept 256 terms"));
    world.stop();
    const std::string saved = twk_test::read_file(world.prefs_dir() / "tarnwick.json");
    EXPECT_EQ(saved.find("xxxx"), std::string::npos);
    std::string kept = "sim/";
    for (std::size_t i = 0; i + 1 < twk::MAX_SEARCH_TERMS; ++i)
        kept += " t" + std::to_string(i);
    EXPECT_NE(saved.find("\"search_term\": \"" + kept + "\""), std::string::npos);
}

} // namespace
