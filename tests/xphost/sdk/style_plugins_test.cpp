// Plug-ins written the way real ones are, loaded from their .xpl files into a host and driven
// like a user would: a legacy flight loop with shared data, a text overlay, a widgets dialog.
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/input.h"
#include "xphost/src/desktop/menus.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/src/sim/world.h"
#include "xphost/widgets/widget_tree.h"

#include "tests/xphost/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string plugin_file(const std::string& name) {
    return std::string(TWK_SDK_PLUGIN_DIR) + "/" + name + "/lin_x64/" + name + ".xpl";
}

class StylePlugins : public testing::Test {
protected:
    StylePlugins() : host_(xphost_test::bare_host()) {
        xpwidgets::WidgetTree::instance().reset();
        for (const char* name : {"StyleCounter", "StyleOverlay", "StyleSettings"})
            EXPECT_NE(host_.plugins().add_file(plugin_file(name)), XPLM_NO_PLUGIN_ID) << name;
        host_.start();
    }
    ~StylePlugins() override {
        host_.stop();
        xpwidgets::WidgetTree::instance().reset();
    }
    int get_int(const char* name) {
        return host_.datarefs().get_datai(host_.datarefs().find(name));
    }
    void click(int x, int y) {
        host_.windows().mouse_down(x, y);
        host_.windows().mouse_up(x, y);
    }

    xphost::Host host_;
};

TEST_F(StylePlugins, TheLegacyFlightLoopTicksTheSharedDataref) {
    host_.run_frames(120);
    EXPECT_EQ(get_int("stylecheck/counter/ticks"), 4);
    EXPECT_EQ(get_int("stylecheck/counter/changes"), 4);
    // Anyone's write is a change the sharer hears of; so is the plug-in's own command.
    host_.datarefs().set_datai(host_.datarefs().find("stylecheck/counter/ticks"), 100);
    EXPECT_EQ(get_int("stylecheck/counter/changes"), 5);
    XPLMCommandOnce(XPLMFindCommand("stylecheck/counter/reset"));
    EXPECT_EQ(get_int("stylecheck/counter/ticks"), 0);
    EXPECT_EQ(get_int("stylecheck/counter/changes"), 6);
    EXPECT_TRUE(host_.log_contains("Style Counter: ticks reset"));
}

TEST_F(StylePlugins, TheOverlayDrawsAndItsHotKeyHidesIt) {
    xphost::Render* render = xphost::Render::instance();
    if (!render)
        GTEST_SKIP() << "no GL context";
    auto brightness = [&](int x, int y) {
        const auto p = render->pixel(x, y);
        return p[0] + p[1] + p[2];
    };
    host_.run_frame();
    render->finish();
    const int sky = brightness(700, 650);
    EXPECT_LT(brightness(450, 610), sky * 2 / 3);
    // The 'S' of the label: its top row is lit.
    EXPECT_GT(brightness(112, 670 + xphost::Render::GLYPH_HEIGHT - 1), 600);
    host_.windows().press_key({0, static_cast<char>(XPLM_VK_F8), 0});
    EXPECT_EQ(get_int("stylecheck/overlay/visible"), 0);
    EXPECT_EQ(get_int("stylecheck/overlay/keys_seen"), 1);
    EXPECT_TRUE(host_.log_contains("Style Overlay: hidden"));
    host_.run_frame();
    render->finish();
    EXPECT_EQ(brightness(450, 610), sky);
}

TEST_F(StylePlugins, TheSettingsDialogOpensFromTheMenuAndAppliesTheTypedText) {
    EXPECT_EQ(host_.menus().click("Style Settings/Open settings"), "");
    XPLMDataRef callsign = host_.datarefs().find("stylecheck/settings/callsign");
    char text[32] = {};
    EXPECT_EQ(host_.datarefs().get_datab(callsign, text, 0, 31), 4);
    EXPECT_STREQ(text, "NONE");
    // Into the field, past its old text, then a longer text than it takes.
    click(380, 460);
    for (int i = 0; i < 4; ++i)
        host_.windows().press_key(*xphost::key_from_name("BACK"));
    for (const xphost::KeyPress& k : xphost::keys_for_text("N123ABCDEF"))
        host_.windows().press_key(k);
    click(340, 420);
    EXPECT_TRUE(host_.log_contains("Style Settings: callsign set to N123ABCD"));
    std::fill(std::begin(text), std::end(text), 0);
    EXPECT_EQ(host_.datarefs().get_datab(callsign, text, 0, 31), 8);
    EXPECT_STREQ(text, "N123ABCD");
    host_.run_frame();
    click(390, 490);
    EXPECT_TRUE(host_.log_contains("Style Settings: closed"));
    // The command opens it again.
    XPLMCommandOnce(XPLMFindCommand("stylecheck/settings/open"));
    click(390, 490);
    int closed = 0;
    for (const std::string& line : host_.log_lines())
        closed += line.find("Style Settings: closed") != std::string::npos;
    EXPECT_EQ(closed, 2);
}

// The world's plug-ins as the simulator finds them: those of Resources/plugins and of scenery
// packages at start, and those of the user's aircraft with it, unloaded when it changes.
TEST(WorldPlugins, SceneryPackagesAndTheAircraftBringTheirOwn) {
    namespace fs = std::filesystem;
    xphost_test::TempDir dir;
    const fs::path world = dir.path();
    const auto install = [](const char* name, const fs::path& plugins) {
        fs::create_directories(plugins);
        fs::copy(fs::path(TWK_SDK_PLUGIN_DIR) / name, plugins / name, fs::copy_options::recursive);
    };
    install("StyleCounter", world / "Custom Scenery" / "Airport" / "plugins");
    install("AircraftSystems", world / "Aircraft" / "Jet" / "plugins");
    fs::create_directories(world / "Output");
    xphost::Host host({.world_dir = world});
    host.start();
    EXPECT_NE(XPLMFindPluginBySignature("stylecheck.counter"), XPLM_NO_PLUGIN_ID);
    EXPECT_EQ(XPLMFindPluginBySignature("stylecheck.aircraft"), XPLM_NO_PLUGIN_ID);
    host.world().set_users_aircraft("Aircraft/Jet/Jet.acf");
    EXPECT_NE(XPLMFindPluginBySignature("stylecheck.aircraft"), XPLM_NO_PLUGIN_ID);
    host.world().set_users_aircraft("Aircraft/Other/Other.acf");
    EXPECT_EQ(XPLMFindPluginBySignature("stylecheck.aircraft"), XPLM_NO_PLUGIN_ID);
    EXPECT_TRUE(host.log_contains("Aircraft Systems: stopped"));
    host.stop();
}

} // namespace
