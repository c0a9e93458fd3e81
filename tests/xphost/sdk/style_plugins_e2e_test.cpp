// The style plug-ins beside the built Tarnwick in a world, driven by an xphost script: they load
// and answer, and Tarnwick's search finds their datarefs and commands.
#include "tests/e2e/e2e_world.h"
#include "tests/support/png_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testing::IsSupersetOf;

namespace {

using namespace twk_e2e;

void install_style_plugins(const World& world) {
    for (const char* name : {"StyleCounter", "StyleOverlay", "StyleSettings"})
        fs::copy(fs::path(TWK_SDK_PLUGIN_DIR) / name, world.dir() / "Resources" / "plugins" / name,
                 fs::copy_options::recursive);
}

// The names one `search-message` printed, one indented name a line after its count.
std::vector<std::string> found_names(const std::string& out) {
    std::vector<std::string> names;
    for (const std::string& line : split_lines(out))
        if (line.starts_with("  "))
            names.push_back(line.substr(2));
    return names;
}

TEST(StylePluginsE2E, TheyRunBesideTarnwickWhichFindsTheirNames) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    install_style_plugins(world);
    // Ticks come every 30 frames, so any 120 frames hold four of them.
    const std::string script = "command-once stylecheck/counter/reset\n"
                               "expect-get stylecheck/counter/ticks 0\n"
                               "frames 120\n"
                               "expect-get stylecheck/counter/ticks 4\n"
                               "menu \"Style Settings/Open settings\"\n"
                               "click 380 460\n"
                               "key BACK\nkey BACK\nkey BACK\nkey BACK\n"
                               "type N123\n"
                               "click 340 420\n"
                               "expect-log Style Settings: callsign set to N123\n"
                               "frames 1\n"
                               "screenshot dialog.png\n"
                               "click 390 490\n"
                               "expect-log Style Settings: closed\n"
                               "key F8\n"
                               "expect-get stylecheck/overlay/visible 0\n"
                               "expect-log Style Overlay: hidden\n"
                               "search-message 3 stylecheck/\n";
    const RunResult run =
        world.run({{"", SCAN_DONE}, {script}}, {"--out", world.out_dir().string()});
    ASSERT_EQ(run.exit_code, 0) << run;
    EXPECT_THAT(found_names(run.out),
                IsSupersetOf({"stylecheck/counter/ticks", "stylecheck/counter/changes",
                              "stylecheck/counter/reset", "stylecheck/overlay/visible",
                              "stylecheck/settings/callsign", "stylecheck/settings/open"}))
        << run;

    // The dialog as the user sees it: the light field with dark text, the window around it.
    const twk_test::PngImage shot = twk_test::read_png(world.out_dir() / "dialog.png");
    ASSERT_FALSE(shot.empty());
    const twk_test::Rgba field = shot.at_desktop(370, 460);
    EXPECT_GT(field[0], 200);
    const twk_test::Rgba window = shot.at_desktop(150, 380);
    EXPECT_LT(window[0], 120);
}

// An aircraft's plug-in comes and goes with its aircraft, and finds the simulator's folders by
// paths relative to the working directory, which is the world's.
TEST(StylePluginsE2E, AnAircraftsPluginLoadsWithItAndWritesByARelativePath) {
    World world(fs::path{}, false);
    const fs::path demo = world.dir() / "Aircraft" / "Demo";
    fs::create_directories(demo / "plugins");
    fs::copy(fs::path(TWK_SDK_PLUGIN_DIR) / "AircraftSystems", demo / "plugins" / "AircraftSystems",
             fs::copy_options::recursive);
    fs::create_directories(world.dir() / "Aircraft" / "Other");
    fs::copy_file(demo / "Demo.acf", world.dir() / "Aircraft" / "Other" / "Other.acf");
    const RunResult run =
        world.run("frames 2\n"
                  "expect-log Aircraft Systems: wrote Output/aircraft_systems.txt\n"
                  "load-aircraft Aircraft/Other/Other.acf\n"
                  "expect-log Aircraft Systems: stopped\n"
                  "frames 2\n");
    ASSERT_EQ(run.exit_code, 0) << run;
    EXPECT_EQ(run.log_count("Aircraft Systems: wrote"), 1) << run;
    EXPECT_EQ(run.log_count("Aircraft Systems: stopped"), 1) << run;
    EXPECT_TRUE(fs::is_regular_file(world.dir() / "Output" / "aircraft_systems.txt"));
}

// The bands of rows with text in a column of a screenshot, from the top: {top, bottom} in
// desktop y, each a run of rows with a lit pixel between left and right.
std::vector<std::pair<int, int>> text_bands(const twk_test::PngImage& shot, int left, int right,
                                            int top, int bottom) {
    std::vector<std::pair<int, int>> bands;
    bool in_band = false;
    for (int y = top; y >= bottom; --y) {
        bool lit = false;
        for (int x = left; x < right && !lit; ++x) {
            const twk_test::Rgba p = shot.at_desktop(x, y);
            lit = p[0] + p[1] + p[2] > 600;
        }
        if (lit && !in_band)
            bands.push_back({y, y});
        if (lit)
            bands.back().second = y;
        in_band = lit;
    }
    return bands;
}

// Lines laid out a font height apart, as plug-ins written for the simulator's fonts do, stay
// apart: each its own band of text with a blank row above and below, in both fonts.
TEST(StylePluginsE2E, LinesAFontHeightApartDoNotOverprint) {
    World world(fs::path{}, false);
    fs::copy(fs::path(TWK_SDK_PLUGIN_DIR) / "StyleLines",
             world.dir() / "Resources" / "plugins" / "StyleLines", fs::copy_options::recursive);
    const RunResult run =
        world.run("frames 2\nscreenshot lines.png\n", {"--out", world.out_dir().string()});
    ASSERT_EQ(run.exit_code, 0) << run;
    keep_screenshots(world, "font-", {"lines.png"});
    const twk_test::PngImage shot = twk_test::read_png(world.out_dir() / "lines.png");
    ASSERT_FALSE(shot.empty());
    // The plug-in's dark box spans 100..500 x 400..500, its columns start at 110 and 310.
    for (const int left : {110, 310}) {
        const auto bands = text_bands(shot, left, left + 180, 499, 401);
        ASSERT_EQ(bands.size(), 5u) << "column at " << left;
        // Evenly spaced, about 10 pixels a line as in the simulator.
        const int spacing = bands[0].first - bands[1].first;
        EXPECT_NEAR(spacing, 10, 2) << "column at " << left;
        for (size_t i = 1; i < bands.size(); ++i)
            EXPECT_EQ(bands[i - 1].first - bands[i].first, spacing) << "column at " << left;
    }
}

} // namespace
