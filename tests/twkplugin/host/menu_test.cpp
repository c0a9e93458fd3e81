// The plug-in menu inside the host: items, check marks, actions and removal at stop.
#include "tests/twkplugin/host/plugin_host.h"
#include "twkplugin/src/menu/update_rate_menu.h"
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/menus.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/world.h"

#include <gtest/gtest.h>

namespace {

using twk_test::PluginHost;

// A stored 0 shows as Full, so 0.5 lies exactly halfway between Full and 1 Hz. The tie rule picks
// Full there, which means Full stands after 1 Hz in UPDATE_RATES; reordering that table changes
// how ties resolve.
TEST(UpdateRateMenu, NearestRateWinsAndTiesGoToTheLaterItem) {
    struct Case {
        float stored;
        const char* shown;
    };
    // 0.4, 0.5 and 0.6 step across the boundary between Full and 1 Hz. 1000 lies beyond the
    // largest rate and settles on 50 Hz instead of running off the table.
    for (const Case& c : {Case{0.0f, "Full"}, Case{7.5f, "10 Hz"}, Case{3.0f, "2 Hz"},
                          Case{1.0f, "1 Hz"}, Case{35.0f, "50 Hz"}, Case{1000.0f, "50 Hz"},
                          Case{0.4f, "Full"}, Case{0.5f, "Full"}, Case{0.6f, "1 Hz"}})
        EXPECT_STREQ(twk::UPDATE_RATES[twk::nearest_update_rate(c.stored)].label, c.shown)
            << c.stored;
}

// The preferences file has to be in place before the plug-in starts, so each case builds its own
// world and host.
TEST(PluginMenu, InitialMarksFollowThePreferences) {
    struct Case {
        const char* prefs;
        const char* rate;
        XPLMMenuCheck reload;
        XPLMMenuCheck debug;
    };
    for (const Case& c : {Case{nullptr, "Full", xplm_Menu_Unchecked, xplm_Menu_Unchecked},
                          Case{R"({"update_rate": 7.5, "auto_reload_plugins": true})", "10 Hz",
                               xplm_Menu_Checked, xplm_Menu_Unchecked},
                          // A key missing from the file takes its own default: auto reload on.
                          Case{R"({"update_rate": 3, "debug_mode": true})", "2 Hz",
                               xplm_Menu_Checked, xplm_Menu_Checked}}) {
        // A null case writes no file at all, which differs from a file that lacks the key: with no
        // file auto reload starts off, while the third case leaves the key out and gets it on.
        PluginHost world(c.prefs ? std::optional<std::string>(c.prefs) : std::nullopt);
        world.start();
        auto& menus = world.host().menus();
        // Walking the whole table also proves that the other rates are unchecked, so two marked
        // rates would fail here.
        for (const auto& rate : twk::UPDATE_RATES)
            EXPECT_EQ(menus.check_state(std::string("Tarnwick/Update rate/") + rate.label),
                      std::string(rate.label) == c.rate ? xplm_Menu_Checked : xplm_Menu_Unchecked)
                << rate.label;
        EXPECT_EQ(menus.check_state("Tarnwick/Reload plugins on modification"), c.reload);
        EXPECT_EQ(menus.check_state("Tarnwick/Enable debug mode"), c.debug);
        // A plain action carries no mark at all, which the host reports differently from an
        // unchecked switch.
        EXPECT_EQ(menus.check_state("Tarnwick/About TWK"), xplm_Menu_NoCheck);
    }
}

TEST(PluginMenu, FrozenValuesOpensTheirWindow) {
    PluginHost world;
    world.start();
    // The click and the window lookup are separated by one frame, so the window may be made in the
    // frame rather than inside the menu callback.
    EXPECT_EQ(world.host().menus().click("Tarnwick/Frozen values"), "");
    world.host().run_frame();
    EXPECT_NE(world.host().windows().find_by_title("Frozen values"), nullptr);
}

TEST(PluginMenu, ClicksToggleMarksAndReachThePlugin) {
    PluginHost world;
    world.start();
    auto& host = world.host();
    auto& menus = host.menus();

    EXPECT_EQ(menus.click("Tarnwick/Update rate/10 Hz"), "");
    // Rates act as a choice of one, not as switches: a second click on the same rate must leave it
    // checked.
    EXPECT_EQ(menus.click("Tarnwick/Update rate/10 Hz"), "");
    EXPECT_EQ(menus.check_state("Tarnwick/Update rate/10 Hz"), xplm_Menu_Checked);
    EXPECT_EQ(menus.check_state("Tarnwick/Update rate/Full"), xplm_Menu_Unchecked);

    EXPECT_EQ(menus.click("Tarnwick/Enable debug mode"), "");
    EXPECT_EQ(menus.check_state("Tarnwick/Enable debug mode"), xplm_Menu_Checked);
    EXPECT_TRUE(host.log_contains("Tarnwick:TRACE - Debug mode set: true"));
    EXPECT_EQ(menus.click("Tarnwick/Enable debug mode"), "");
    EXPECT_EQ(menus.check_state("Tarnwick/Enable debug mode"), xplm_Menu_Unchecked);
    EXPECT_TRUE(host.log_contains("Tarnwick:TRACE - Debug mode set: false"));

    // This world has no preferences file, so auto reload starts off and one click turns it on.
    EXPECT_EQ(menus.click("Tarnwick/Reload plugins on modification"), "");
    EXPECT_EQ(menus.click("Tarnwick/Reload plugins"), "");
    // The count is read after a frame because the click need not reload at once; a plug-in is
    // still inside its own menu callback at that point.
    host.run_frame();
    EXPECT_EQ(host.plugins().reload_count(), 1);
    // The reload stopped the plug-in, which saved the switch, and started it again.
    EXPECT_EQ(host.menus().check_state("Tarnwick/Reload plugins on modification"),
              xplm_Menu_Checked);

    // The preferences are read after the stop, since stopping is what saves them.
    world.stop();
    const std::string saved = twk_test::read_file(world.prefs_dir() / "tarnwick.json");
    EXPECT_NE(saved.find("\"auto_reload_plugins\": true"), std::string::npos);
    // The rate was clicked before the reload, so finding it here shows that it survived a save, a
    // load and a second save.
    EXPECT_NE(saved.find("\"update_rate\": 10.0"), std::string::npos);
    // nullopt means the item no longer exists, unlike xplm_Menu_NoCheck, which an existing item
    // without a mark gives.
    EXPECT_EQ(host.menus().check_state("Tarnwick/About TWK"), std::nullopt);
}

TEST(PluginMenu, AboutOpensANewWindowEachTimeAndClosedOnesAreDropped) {
    PluginHost world;
    world.start();
    auto& host = world.host();
    EXPECT_EQ(host.menus().click("Tarnwick/About TWK"), "");
    EXPECT_EQ(host.menus().click("Tarnwick/About TWK"), "");
    host.run_frames(2);
    // Counts visible windows only, so a window that was closed but not yet destroyed does not
    // count.
    auto about_windows = [&] {
        int n = 0;
        for (const auto& w : host.windows().list())
            n += w.title == "About Tarnwick" && w.visible;
        return n;
    };
    EXPECT_EQ(about_windows(), 2);
    // Both windows share one title, so the lookup returns one of them and exactly one is closed.
    ASSERT_TRUE(host.windows().close(host.windows().find_by_title("About Tarnwick")));
    host.run_frames(2);
    EXPECT_EQ(about_windows(), 1);
    // The list also holds invisible windows, so this checks that the closed one was really
    // destroyed and not just hidden.
    EXPECT_EQ(host.windows().list().size(), 1u);
}

} // namespace

namespace {

// A generated aircraft with a cockpit object in a subfolder and an xlua script: the switch
// decides whether the aircraft scan reads them.
TEST(PluginMenu, WholeAircraftSwitchDecidesWhatAnAircraftScanReads) {
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        PluginHost world(R"({"debug_mode": true})");
        // Without the registry, which would find these names whatever the aircraft scan reads.
        xphost::Host& host = world.make_host(11550);
        const std::filesystem::path plane = world.world() / "Aircraft" / "Jet";
        // The name sits between a control byte and a zero byte, as text does inside a binary file.
        // The zero is added as a char because a C string would end before it.
        twk_test::write_file(plane / "jet.acf", std::string("\x01", 1) + "jet/acf/name" + '\0');
        twk_test::write_file(plane / "objects/cockpit/ovh.obj",
                             std::string("\x01", 1) + "jet/cockpit/switch" + '\0');
        twk_test::write_file(plane / "plugins/xlua/scripts/sys/hyd.lua",
                             "local p = find_dataref(\"jet/lua/pressure\")\n");
        // All three names exist in the simulator in both rounds, so a name absent from the saved
        // list was not read from its file, rather than read and not resolved.
        for (const char* name : {"jet/acf/name", "jet/cockpit/switch", "jet/lua/pressure"})
            host.datarefs().define(name, xphost::DataType::Float, false);
        world.start();
        auto& menus = host.menus();
        EXPECT_EQ(menus.check_state("Tarnwick/Scan whole aircraft folder"), xplm_Menu_Checked);
        if (!whole) {
            // The switch starts on, so one click turns it off. This comes before the aircraft is
            // set, so that the scan of that aircraft runs with the new setting.
            EXPECT_EQ(menus.click("Tarnwick/Scan whole aircraft folder"), "");
        }
        host.world().set_users_aircraft((plane / "jet.acf").string());
        // The frame limit keeps a scan that never reports from hanging the test; the checks on the
        // saved list then decide.
        for (int i = 0; i < 3000 && !host.log_contains("refs in source Aircraft"); ++i)
            host.run_frame();
        host.run_frames(5);
        world.stop();
        const std::string saved =
            twk_test::read_file(world.prefs_dir() / "twk_last_run_datarefs.txt");
        // The .acf file is read whatever the switch says. The newline in the search text keeps a
        // longer name with the same beginning from matching.
        EXPECT_NE(saved.find("jet/acf/name\n"), std::string::npos);
        EXPECT_EQ(saved.find("jet/cockpit/switch\n") != std::string::npos, whole);
        EXPECT_EQ(saved.find("jet/lua/pressure\n") != std::string::npos, whole);
        EXPECT_NE(twk_test::read_file(world.prefs_dir() / "tarnwick.json")
                      .find(std::string("\"deep_aircraft_scan\": ") + (whole ? "true" : "false")),
                  std::string::npos);
    }
}

} // namespace
