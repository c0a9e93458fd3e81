// The plug-in menu's items and what each one does; every action reaches the plug-in only
// through a weak reference and does nothing once it is gone.
#include "twkplugin/src/menu/plugin_menu.h"

#include "kolv/src/sim/services.h"
#include "kolv/src/xplog.h"
#include "twkplugin/src/plugin.h"
#include "twkplugin/src/prefs.h"
#include "twkplugin/src/ui/about_window.h"
#include "twkplugin/src/ui/command_trace_window.h"
#include "twkplugin/src/ui/frozen_values_window.h"
#include "twkplugin/src/ui/learn_window.h"

#include <array>

namespace twk {

namespace {

// Holds the weak reference every action needs and runs the effect only while the plug-in lives.
class PluginAction : public MenuAction {
public:
    explicit PluginAction(std::weak_ptr<TWKPlugin> plugin) : plugin_(std::move(plugin)) {}
    void click() override {
        // The locked pointer lives until the end of the if statement, so the plug-in cannot be
        // destroyed while act() still runs on it.
        if (auto plugin = plugin_.lock())
            act(*plugin);
    }

protected:
    virtual void act(TWKPlugin& plugin) = 0;
    // For windows that keep the plug-in as their host.
    const std::weak_ptr<TWKPlugin>& weak_plugin() const { return plugin_; }

private:
    std::weak_ptr<TWKPlugin> plugin_;
};

// The same guard as PluginAction for items with a check mark; act() also gets the checked state
// passed to check().
class PluginCheckAction : public CheckAction {
public:
    explicit PluginCheckAction(std::weak_ptr<TWKPlugin> plugin) : plugin_(std::move(plugin)) {}
    void check(bool checked) override {
        if (auto plugin = plugin_.lock())
            act(*plugin, checked);
    }

protected:
    virtual void act(TWKPlugin& plugin, bool checked) = 0;

private:
    std::weak_ptr<TWKPlugin> plugin_;
};

class SearchWindowAction : public PluginAction {
    using PluginAction::PluginAction;
    void act(TWKPlugin& plugin) override { plugin.open_search_window(std::nullopt); }
};

class RescanAction : public PluginAction {
    using PluginAction::PluginAction;
    void act(TWKPlugin& plugin) override { plugin.request_rescan(); }
};

class ReloadAircraftAction : public PluginAction {
    using PluginAction::PluginAction;
    // Reloads by asking the simulator for the path of aircraft 0, the user's own, and handing that
    // same path back as the aircraft to load. The plug-in is not used, but the item still does
    // nothing once it is gone.
    void act(TWKPlugin&) override {
        // Both arrays start zero-filled, so they hold empty strings if the call writes nothing.
        // The call is given no sizes, so they have to be large enough for whatever it writes.
        std::array<char, 1024> file{};
        std::array<char, 2048> path{};
        kolv::sim::services().aircraft_model(0, file.data(), path.data());
        // Ends the text inside the array even if every byte was filled, since set_users_aircraft()
        // gets a bare pointer without a length.
        path.back() = '\0';
        kolv::sim::services().set_users_aircraft(path.data());
    }
};

class ReloadPluginsAction : public PluginAction {
    using PluginAction::PluginAction;
    void act(TWKPlugin&) override { kolv::sim::services().reload_plugins(); }
};

class ReloadSceneryAction : public PluginAction {
    using PluginAction::PluginAction;
    void act(TWKPlugin&) override { kolv::sim::services().reload_scenery(); }
};

class ReloadOnModificationAction : public PluginCheckAction {
    using PluginCheckAction::PluginCheckAction;
    // Storing the flag is enough: take_file_events() looks at it for each event, so the change
    // holds from the next file event on.
    void act(TWKPlugin& plugin, bool checked) override {
        plugin.prefs().auto_reload_plugins = checked;
    }
};

class DeepAircraftScanAction : public PluginCheckAction {
    using PluginCheckAction::PluginCheckAction;
    // Does not start a scan. The flag is read when the next full rescan or aircraft scan is sent
    // to the scanner.
    void act(TWKPlugin& plugin, bool checked) override {
        plugin.prefs().deep_aircraft_scan = checked;
    }
};

class DebugModeAction : public PluginCheckAction {
    using PluginCheckAction::PluginCheckAction;
    // Goes through the plug-in rather than writing the preference here, because the log level has
    // to change along with it.
    void act(TWKPlugin& plugin, bool checked) override { plugin.set_debug_mode(checked); }
};

class WebAccessAction : public PluginCheckAction {
    using PluginCheckAction::PluginCheckAction;
    void act(TWKPlugin& plugin, bool checked) override { plugin.set_web_access(checked); }
};

class WebMcpAction : public PluginCheckAction {
    using PluginCheckAction::PluginCheckAction;
    void act(TWKPlugin& plugin, bool checked) override { plugin.set_web_mcp(checked); }
};

class WebWindowAction : public PluginAction {
    using PluginAction::PluginAction;
    void act(TWKPlugin& plugin) override { plugin.show_web_window(); }
};

class OpenPageAction : public PluginAction {
    using PluginAction::PluginAction;
    // With the server stopped there is no page to open, and the web access window is shown
    // instead.
    void act(TWKPlugin& plugin) override { plugin.open_web_page(); }
};

class FrozenValuesAction : public PluginAction {
    using PluginAction::PluginAction;
    void act(TWKPlugin& plugin) override {
        plugin.add_window(FrozenValuesWindow::create(plugin.freezes()));
    }
};

class LearnWindowAction : public PluginAction {
    using PluginAction::PluginAction;
    // The window gets a weak reference because the plug-in holds its windows; a strong one would
    // make a cycle that keeps both alive.
    void act(TWKPlugin& plugin) override { plugin.add_window(LearnWindow::create(weak_plugin())); }
};

class CommandTraceAction : public PluginAction {
    using PluginAction::PluginAction;
    void act(TWKPlugin& plugin) override {
        plugin.add_window(CommandTraceWindow::create(weak_plugin()));
    }
};

class WatchListAction : public PluginAction {
public:
    WatchListAction(std::weak_ptr<TWKPlugin> plugin, bool global)
        : PluginAction(std::move(plugin)), global_(global) {}

private:
    // Even with global_ false the global list is shown while no aircraft list has been loaded.
    void act(TWKPlugin& plugin) override { plugin.show_watch_window(global_); }
    bool global_;
};

class AboutWindowAction : public PluginAction {
    using PluginAction::PluginAction;
    void act(TWKPlugin& plugin) override { plugin.add_window(AboutWindow::create()); }
};

} // namespace

PluginMenu::PluginMenu() : menu_("Tarnwick", nullptr) {}

// Members are destroyed in reverse order of declaration, which also puts the sub-menu first; the
// explicit reset keeps that order even if the members are rearranged.
PluginMenu::~PluginMenu() {
    // The sub-menu goes first; its item in our menu is removed with our own items.
    update_rate_menu_.reset();
}

kolv::Result<std::shared_ptr<PluginMenu>>
PluginMenu::create(const std::shared_ptr<TWKPlugin>& plugin) {
    TWK_TRACE("Building menus");
    std::shared_ptr<PluginMenu> built(new PluginMenu());
    HostMenu& menu = built->menu_;
    // The plug-in owns this menu and the menu owns its actions, so actions holding a shared
    // pointer would keep the plug-in from ever being destroyed.
    const std::weak_ptr<TWKPlugin> weak = plugin;
    const TWKPrefs& prefs = plugin->prefs();

    menu.add_action("Search...", std::make_unique<SearchWindowAction>(weak));
    menu.add_action("Frozen values", std::make_unique<FrozenValuesAction>(weak));
    menu.add_action("Find a switch...", std::make_unique<LearnWindowAction>(weak));
    menu.add_action("Command trace", std::make_unique<CommandTraceAction>(weak));
    menu.add_action("Watch list", std::make_unique<WatchListAction>(weak, false));
    menu.add_action("Global watch list", std::make_unique<WatchListAction>(weak, true));
    menu.add_separator();
    menu.add_action("Rescan datarefs and commands", std::make_unique<RescanAction>(weak));
    menu.add_separator();
    menu.add_action("Reload aircraft", std::make_unique<ReloadAircraftAction>(weak));
    menu.add_action("Reload plugins", std::make_unique<ReloadPluginsAction>(weak));
    menu.add_action("Reload scenery", std::make_unique<ReloadSceneryAction>(weak));
    menu.add_separator();
    // The stored preferences give the check items their first state; later clicks go the other
    // way, from the item into the preferences.
    menu.add_check("Reload plugins on modification", prefs.auto_reload_plugins,
                   std::make_unique<ReloadOnModificationAction>(weak));
    menu.add_check("Scan whole aircraft folder", prefs.deep_aircraft_scan,
                   std::make_unique<DeepAircraftScanAction>(weak));
    // Created at this point so its item lands between the check items; it is kept in the object
    // because the rate actions hold it weakly.
    built->update_rate_menu_ = UpdateRateMenu::create(weak, menu);
    menu.add_check("Enable debug mode", prefs.debug_mode, std::make_unique<DebugModeAction>(weak));
    menu.add_check("Web access", prefs.web_access, std::make_unique<WebAccessAction>(weak));
    menu.add_check("Web access for assistants", prefs.web_mcp,
                   std::make_unique<WebMcpAction>(weak));
    menu.add_action("Web access window", std::make_unique<WebWindowAction>(weak));
    menu.add_action("Open in browser", std::make_unique<OpenPageAction>(weak));
    menu.add_separator();
    menu.add_action("About TWK", std::make_unique<AboutWindowAction>(weak));
    TWK_TRACE("Building menus done");
    return built;
}

} // namespace twk
