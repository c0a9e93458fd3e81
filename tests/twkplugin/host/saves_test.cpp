// What the user saved survives the plug-in's own saves: invalid preferences, killed saves, reloads.
#include "kolv/src/xplane_ui/font.h"
#include "tests/twkplugin/host/plugin_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using twk_test::PluginHost;
namespace fs = std::filesystem;

bool logged(xphost::Host& host, const std::string& text) {
    return host.log_contains(text);
}

// Every string gets a world of its own and two start and stop cycles: the first has to set the
// file aside, the second has to leave that copy alone.
TEST(Saves, AnInvalidPreferencesFileIsKeptBeforeTheDefaultsReplaceIt) {
    // Truncated, a duplicate key, a stray character, one bad UTF-8 byte.
    for (const std::string bad :
         {R"({"debug_mode": true, "windows": [)", R"({"debug_mode": true, "debug_mode": false})",
          R"({"debug_mode": true}x)", "{\"windows\": [{\"search_term\": \"\xff\"}]}"}) {
        SCOPED_TRACE(bad);
        PluginHost world(bad);
        const fs::path prefs = world.prefs_dir() / "tarnwick.json";
        world.start();
        world.stop();
        EXPECT_EQ(twk_test::read_file(prefs.string() + ".bad"), bad);
        EXPECT_TRUE(logged(world.host(), "Tarnwick:WARN - Invalid preferences file kept as " +
                                             prefs.string() + ".bad"));
        // The truncated input and the one with a stray character say true, so for them a false
        // here comes from a file written anew.
        EXPECT_NE(twk_test::read_file(prefs).find("\"debug_mode\": false"), std::string::npos);

        // The defaults now load; the next stop keeps no copy, so the first one stays.
        twk_test::write_file(prefs.string() + ".bad", "first copy");
        // A new host over the same folder, so this start reads the preferences the first stop
        // wrote. They are valid, and the marker text would be lost if they were copied aside as
        // well.
        world.make_host();
        world.start();
        world.stop();
        EXPECT_EQ(twk_test::read_file(prefs.string() + ".bad"), "first copy");
    }
}

TEST(Saves, TemporariesLeftByAKilledSaveAreRemovedAtStart) {
    PluginHost world(R"({"debug_mode": true})");
    const fs::path dir = world.prefs_dir();
    const std::string names[] = {"tarnwick.json.tmp", "twk_last_run_datarefs.txt.tmp",
                                 "twk_last_run_commandrefs.txt.tmp",
                                 "twk_last_run_datarefs.txt.old.tmp"};
    for (const std::string& name : names)
        twk_test::write_file(dir / name, "torn");
    // Shares the .tmp ending but none of the plug-in's names, so a cleanup that went by the ending
    // alone would fail here.
    twk_test::write_file(dir / "someone_elses.tmp", "kept");
    world.start();
    for (const std::string& name : names) {
        EXPECT_FALSE(fs::exists(dir / name)) << name;
        EXPECT_TRUE(logged(world.host(), "Tarnwick:INFO - Removed " + (dir / name).string() +
                                             ", left by an interrupted save"))
            << name;
    }
    EXPECT_TRUE(fs::exists(dir / "someone_elses.tmp"));
    world.stop();
}

TEST(Saves, StopReleasesTheFontAndItsTexture) {
    PluginHost world;
    world.start();
    // MAIN_FONT is a namespace-level object that outlives the host, so it can still be asked after
    // the stop.
    EXPECT_TRUE(kolv::MAIN_FONT.installed());
    world.stop();
    EXPECT_FALSE(kolv::MAIN_FONT.installed());
}

} // namespace
