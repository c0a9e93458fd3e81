// The host-log sink and the host path lookups, against the stand-in host.
#include "kolv/src/paths.h"
#include "kolv/src/sim/xplm_scope.h"
#include "kolv/src/xplog.h"
#include "tests/support/temp_dir.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/plugins.h"
#include "xplm/xplm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Counts how often it is formatted into a log line.
struct Counted {
    // Points at the test's own counter, because the stream operator gets a const object and could
    // not count in a plain member.
    int* formatted;
};
std::ostream& operator<<(std::ostream& os, const Counted& c) {
    ++*c.formatted;
    return os << "counted";
}

// Gives an empty string when nothing has been logged, as back() on an empty list is undefined.
std::string last_line(const xphost::Host& host) {
    const auto lines = host.log_lines();
    return lines.empty() ? std::string() : lines.back();
}

TEST(HostLog, LinesFilterAndASecondSink) {
    xphost::Host host;
    kolv::init_xplog("Tarnwick", kolv::sim::xplm_services().log_writer());
    TWK_INFO("Impersonating DataRefEditor");
    EXPECT_EQ(last_line(host), "Tarnwick:INFO - Impersonating DataRefEditor");
    // The explicit length of 3 carries the zero byte into the line; a bare literal would end at
    // "b". The host then shows its own notice in place of the message.
    TWK_WARN("a", std::string("b\0c", 3));
    EXPECT_EQ(last_line(host), "[xplm] Invalid debug message");

    kolv::set_log_level(kolv::LogLevel::Info);
    int formatted = 0;
    const auto before = host.log_lines().size();
    TWK_DEBUG(Counted{&formatted});
    TWK_TRACE(Counted{&formatted});
    // Below the level the arguments are not even formatted, so a costly one in a trace line costs
    // nothing while the level is higher.
    EXPECT_EQ(formatted, 0);
    EXPECT_EQ(host.log_lines().size(), before);
    TWK_ERROR(Counted{&formatted});
    EXPECT_EQ(formatted, 1);
    EXPECT_EQ(last_line(host), "Tarnwick:ERROR - counted");

    // The first sink stays, with its prefix, and the filter is back at trace.
    kolv::init_xplog("Other", kolv::sim::xplm_services().log_writer());
    // Only the start is compared, since the reason's wording comes after it. That a trace line
    // arrives at all, after the level was Info, shows that the second call reset the filter.
    EXPECT_TRUE(last_line(host).starts_with(
        "Tarnwick:TRACE - Failed to set logger; perhaps we already have one? Reason: "));
    EXPECT_TRUE(kolv::log_enabled(kolv::LogLevel::Trace));
}

TEST(HostPaths, PrefsFileSitsBesideTheHostsOwn) {
    // Outlives both blocks below. Each block ends its host before the next one starts with another
    // world folder.
    twk_test::TempDir dir;
    {
        const auto world = dir.path() / "world";
        std::filesystem::create_directories(world / "Output" / "preferences");
        xphost::Host host({.world_dir = world});
        kolv::sim::XplmScope sdk;
        auto prefs = kolv::get_prefs_path("tarnwick");
        ASSERT_TRUE(prefs.ok()) << prefs.error_text();
        // Both sides are resolved, so a symbolic link in the temporary path makes no difference.
        // The weak form is needed because tarnwick.json has not been created.
        EXPECT_EQ(std::filesystem::weakly_canonical(prefs.value()),
                  std::filesystem::weakly_canonical(world / "Output/preferences/tarnwick.json"));
        auto system = kolv::get_xplane_system_path();
        ASSERT_TRUE(system.ok());
        EXPECT_EQ(std::filesystem::weakly_canonical(system.value()),
                  std::filesystem::weakly_canonical(world));
    }
    {
        // The byte 0xff never occurs in UTF-8. Both lookups must fail on such a path instead of
        // returning an altered one.
        const auto world = dir.path() / "world-\xff";
        std::filesystem::create_directories(world / "Output" / "preferences");
        xphost::Host host({.world_dir = world});
        kolv::sim::XplmScope sdk;
        EXPECT_FALSE(kolv::get_prefs_path("tarnwick").ok());
        EXPECT_FALSE(kolv::get_xplane_system_path().ok());
    }
}

// The simulator cuts a plug-in's path to 255 bytes: the whole path comes from the loaded
// modules, even when two plug-ins' paths share the cut part.
TEST(HostPaths, PluginPathsPastTheSimulatorsBufferComeWhole) {
    twk_test::TempDir dir;
    const auto deep = dir.path() / std::string(120, 'd') / std::string(120, 'e');
    // The three long segments and their separators take 303 bytes after the temporary folder, so
    // "first" and "second" lie past byte 255 and both paths are the same once cut.
    const auto shared = deep / std::string(60, 'p');
    struct Case {
        std::filesystem::path path;
        XPLMPluginID id = XPLM_NO_PLUGIN_ID;
    };
    std::vector<Case> cases = {{dir.path() / "Short.xpl"},
                               {shared / "first" / "Counter.xpl"},
                               {shared / "second" / "Counter.xpl"}};
    xphost::Host host({.world_dir = dir.path()});
    kolv::sim::XplmScope sdk;
    for (Case& c : cases) {
        std::filesystem::create_directories(c.path.parent_path());
        // Real copies at separate paths, so that two loaded modules share the file name
        // Counter.xpl.
        std::filesystem::copy_file(TWK_LONG_PATH_PLUGIN, c.path);
        c.id = host.plugins().add_file(c.path);
        ASSERT_NE(c.id, XPLM_NO_PLUGIN_ID) << c.path;
    }
    ASSERT_GT(cases[1].path.native().size(), 300u);
    char cut[256] = {};
    XPLMGetPluginInfo(cases[1].id, nullptr, cut, nullptr, nullptr);
    // Proves the premise: 255 bytes and the terminator fill the buffer, so the path really was
    // cut.
    ASSERT_EQ(std::strlen(cut), 255u);
    // A second loop, so that all three plug-ins are loaded during every lookup and the two alike
    // can be confused.
    for (const Case& c : cases) {
        const auto path = kolv::get_plugin_path(c.id);
        ASSERT_TRUE(path.ok()) << path.error_text();
        EXPECT_EQ(path.value(), c.path);
    }
}

} // namespace
