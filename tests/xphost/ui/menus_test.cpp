// Menus: the Plugins menu tree, item semantics, clicks and check states by path, plug-in unload.
#include "tests/xphost/ui/ui_fixture.h"

#include "xphost/src/desktop/menus.h"
#include "xphost/src/sim/commands.h"

namespace xphost_ui_test {
namespace {

// One call of the menu handler, with the plug-in that was current during it.
struct Click {
    void* menu_ref;
    void* item_ref;
    XPLMPluginID caller;
};
// The SDK takes a plain function pointer as handler, so the calls are collected in a global. It
// outlives each test, and SetUp has to empty it.
std::vector<Click> CLICKS;

void record_menu(void* menu_ref, void* item_ref) {
    CLICKS.push_back({menu_ref, item_ref, XPLMGetMyID()});
}

// Turns a small number into an item reference. The result is only compared, never dereferenced.
void* ref(std::intptr_t n) {
    return reinterpret_cast<void*>(n);
}

class MenusTest : public UiTest {
protected:
    // Only its address is used, as the main menu's reference.
    int menu_tag = 0;
    XPLMMenuID menu = nullptr;
    XPLMMenuID rates = nullptr;

    // Plugins > Tarnwick > {About TWK, ----, [ ] Debug, Update rate > {[x] 1 Hz, [ ] 10 Hz}}
    void SetUp() override {
        CLICKS.clear();
        // Built as the plug-in, so that the menus and items belong to it. The caller check and the
        // removal on dropping the plug-in both depend on this.
        as_plugin([&] {
            XPLMMenuID plugins = XPLMFindPluginsMenu();
            int item = XPLMAppendMenuItem(plugins, "Tarnwick", nullptr, 0);
            // A sub-menu hangs on an existing item of its parent, so the item is appended first
            // and its index passed here.
            menu = XPLMCreateMenu("Tarnwick", plugins, item, record_menu, &menu_tag);
            XPLMAppendMenuItem(menu, "About TWK", ref(1), 0);
            XPLMAppendMenuSeparator(menu);
            XPLMAppendMenuItem(menu, "Debug", ref(2), 0);
            // Index 2, because the separator takes index 1.
            XPLMCheckMenuItem(menu, 2, xplm_Menu_Unchecked);
            int sub = XPLMAppendMenuItem(menu, "Update rate", nullptr, 0);
            // The null reference tells this menu's clicks from those of the main menu, which pass
            // &menu_tag.
            rates = XPLMCreateMenu("Update rate", menu, sub, record_menu, nullptr);
            XPLMAppendMenuItem(rates, "1 Hz", ref(10), 0);
            XPLMAppendMenuItem(rates, "10 Hz", ref(11), 0);
            XPLMCheckMenuItem(rates, 0, xplm_Menu_Checked);
            XPLMCheckMenuItem(rates, 1, xplm_Menu_Unchecked);
        });
    }
};

TEST_F(MenusTest, AClickByPathCallsTheHandlerAsTheOwningPlugin) {
    EXPECT_EQ(host.menus().click("Tarnwick/About TWK"), "");
    // The leading "Plugins" is optional in a path.
    EXPECT_EQ(host.menus().click("Plugins/Tarnwick/Update rate/10 Hz"), "");
    ASSERT_EQ(CLICKS.size(), 2u);
    EXPECT_EQ(CLICKS[0].menu_ref, &menu_tag);
    EXPECT_EQ(CLICKS[0].item_ref, ref(1));
    EXPECT_EQ(CLICKS[0].caller, plugin);
    EXPECT_EQ(CLICKS[1].menu_ref, nullptr);
    EXPECT_EQ(CLICKS[1].item_ref, ref(11));

    // A path with spaces works in a script both with and without quotes. These two clicks add to
    // the two above, giving 4.
    EXPECT_TRUE(run("menu Tarnwick/About TWK\nmenu \"Tarnwick/Update rate/1 Hz\"\n"));
    EXPECT_EQ(CLICKS.size(), 4u);
}

TEST_F(MenusTest, ClicksThatCannotHappenFailTheRun) {
    // Disables "About TWK", so its path exists but cannot be clicked. The other paths are missing,
    // lead to an item that only opens a sub-menu, go below a plain item, or have an empty part.
    as_plugin([&] { XPLMEnableMenuItem(menu, 0, 0); });
    for (const char* path : {"Tarnwick/Nothing", "Tarnwick/About TWK", "Tarnwick/Update rate",
                             "Tarnwick", "Tarnwick/About TWK/More", "", "Tarnwick//Debug"})
        EXPECT_NE(host.menus().click(path), "") << path;
    EXPECT_TRUE(CLICKS.empty());
    std::string out;
    EXPECT_FALSE(run("menu Tarnwick/Nothing\n", &out));
    EXPECT_NE(out.find("no menu item Tarnwick/Nothing"), std::string::npos);
}

TEST_F(MenusTest, CheckStatesByPathAndInTheTree) {
    // A value that is none of the SDK's check states, so a call that wrote nothing would show.
    XPLMMenuCheck state = -1;
    XPLMCheckMenuItemState(rates, 0, &state);
    EXPECT_EQ(state, xplm_Menu_Checked);
    // An index past the end reports no check, overwriting the state read before.
    XPLMCheckMenuItemState(rates, 99, &state);
    EXPECT_EQ(state, xplm_Menu_NoCheck);
    XPLMCheckMenuItemState(rates, 0, nullptr);

    EXPECT_EQ(host.menus().check_state("Tarnwick/Update rate/1 Hz"), xplm_Menu_Checked);
    EXPECT_EQ(host.menus().check_state("Tarnwick/Debug"), xplm_Menu_Unchecked);
    // An item never given a check differs from an unchecked one: it has no box at all, and the
    // tree prints it without brackets.
    EXPECT_EQ(host.menus().check_state("Tarnwick/About TWK"), xplm_Menu_NoCheck);
    EXPECT_FALSE(host.menus().check_state("Tarnwick/Missing"));
    EXPECT_TRUE(run("expect-menu-check Tarnwick/Update rate/1 Hz checked\n"
                    "expect-menu-check Tarnwick/Debug unchecked\n"));
    EXPECT_FALSE(run("expect-menu-check Tarnwick/Debug checked\n"));

    std::string out;
    EXPECT_TRUE(run("menus\n", &out));
    EXPECT_EQ(out, "Aircraft\nPlugins\n  Tarnwick\n    About TWK\n    ----\n    [ ] Debug\n"
                   "    Update rate\n      [x] 1 Hz\n      [ ] 10 Hz\n");
}

TEST_F(MenusTest, RemovingAnItemShiftsTheLaterOnes) {
    as_plugin([&] {
        // "Debug" moves from index 2 to 1, which is the index the rename then uses. It keeps its
        // check state and its reference through both changes, and removing index 42 does nothing.
        XPLMRemoveMenuItem(menu, 1); // the separator
        XPLMSetMenuItemName(menu, 1, "Enable debug mode", 0);
        XPLMRemoveMenuItem(menu, 42);
    });
    EXPECT_EQ(host.menus().check_state("Tarnwick/Enable debug mode"), xplm_Menu_Unchecked);
    EXPECT_EQ(host.menus().click("Tarnwick/Enable debug mode"), "");
    EXPECT_EQ(CLICKS.back().item_ref, ref(2));
    as_plugin([&] { XPLMClearAllMenuItems(menu); });
    EXPECT_FALSE(host.menus().check_state("Tarnwick/About TWK"));
}

TEST_F(MenusTest, DestroyedMenusAndStaleIdsAreIgnored) {
    as_plugin([&] { XPLMDestroyMenu(menu); });
    EXPECT_NE(host.menus().click("Tarnwick/About TWK"), "");
    // The sub-menu went with it, and both ids stay dead.
    EXPECT_EQ(XPLMAppendMenuItem(rates, "ghost", nullptr, 0), -1);
    // Append reports failure as -1, and creating a menu under a dead one gives null.
    EXPECT_EQ(XPLMAppendMenuItem(menu, "ghost", nullptr, 0), -1);
    XPLMCheckMenuItem(menu, 0, xplm_Menu_Checked);
    EXPECT_EQ(XPLMCreateMenu("orphan", menu, 0, record_menu, nullptr), nullptr);
    // The "Tarnwick" item stays, since it belongs to the Plugins menu and not to the destroyed
    // one.
    EXPECT_EQ(host.menus().describe(), "Aircraft\nPlugins\n  Tarnwick\n");
}

TEST_F(MenusTest, DroppingAPluginRemovesItsMenusAndItems) {
    // Unlike destroying the menu, this also takes the item out of the Plugins menu.
    host.drop_plugin(plugin);
    EXPECT_EQ(host.menus().describe(), "Aircraft\nPlugins\n");
    EXPECT_NE(host.menus().click("Tarnwick/About TWK"), "");
    EXPECT_TRUE(CLICKS.empty());
}

TEST_F(MenusTest, AnItemWithACommandRunsIt) {
    XPLMCommandRef command = host.commands().create("test/menu_command", "From a menu");
    as_plugin([&] { XPLMAppendMenuItemWithCommand(menu, "Run it", command); });
    EXPECT_EQ(host.menus().click("Tarnwick/Run it"), "");
    // One click is one whole press: a single begin and a single end. The menu's own handler is not
    // called for such an item.
    EXPECT_EQ(host.commands().sim_phase_count(command, xplm_CommandBegin), 1);
    EXPECT_EQ(host.commands().sim_phase_count(command, xplm_CommandEnd), 1);
    EXPECT_TRUE(CLICKS.empty());
}

} // namespace
} // namespace xphost_ui_test
