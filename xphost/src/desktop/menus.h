// The host's menu bar: the Plugins menu tree, plug-in menus and items, clicks by path.
#pragma once

#include "xplm/xplm.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xphost {

class Host;

class Menus {
public:
    explicit Menus(Host& host);
    ~Menus();
    Menus(const Menus&) = delete;
    Menus& operator=(const Menus&) = delete;

    // ---- The SDK calls ----
    // Menu ids are serial numbers that are never reused, so a stale id from a plug-in finds
    // nothing. Unknown ids and out-of-range indices are ignored.
    XPLMMenuID find_plugins_menu() const;
    XPLMMenuID find_aircraft_menu() const;
    // A null parent makes a new menu in the menu bar; otherwise item `parent_item` of `parent`
    // opens the new menu. Owned by the current plug-in; its handler runs as that plug-in.
    XPLMMenuID create_menu(const char* name, XPLMMenuID parent, int parent_item,
                           XPLMMenuHandler_f handler, void* menu_ref);
    // Also destroys the menus below it; the item that opened it becomes a plain item.
    void destroy_menu(XPLMMenuID menu);
    void clear_all_items(XPLMMenuID menu);
    // Returns the new item's index, or -1 for an unknown menu.
    int append_item(XPLMMenuID menu, const char* name, void* item_ref);
    int append_item_with_command(XPLMMenuID menu, const char* name, XPLMCommandRef command);
    void append_separator(XPLMMenuID menu);
    void set_item_name(XPLMMenuID menu, int index, const char* name);
    void check_item(XPLMMenuID menu, int index, XPLMMenuCheck check);
    // Writes xplm_Menu_NoCheck for an unknown item; a null out pointer is ignored.
    void check_item_state(XPLMMenuID menu, int index, XPLMMenuCheck* out_check) const;
    void enable_item(XPLMMenuID menu, int index, int enabled);
    // Later items move up one index, as in the simulator.
    void remove_item(XPLMMenuID menu, int index);

    // ---- The user's side ----
    // Clicks the item at `path`: names joined by '/', starting inside the Plugins menu
    // ("Tarnwick/Update rate/10 Hz") or at a menu-bar menu ("Aircraft/..."). Returns an empty
    // string when the item was clicked, otherwise why not (no such item, disabled, a sub-menu).
    std::string click(std::string_view path);
    // The check state of the item at `path`, or nothing when there is no such item.
    std::optional<XPLMMenuCheck> check_state(std::string_view path) const;
    // Every menu-bar menu and its tree, one item a line, two spaces of indent per level;
    // "[x] " marks a checked item, "[ ] " an unchecked one, "----" a separator.
    std::string describe() const;

    // Removes the menus plug-in `id` created and the items it appended anywhere; the number of
    // them.
    int drop_plugin(XPLMPluginID id);

private:
    struct Item {
        std::string name{};
        void* item_ref = nullptr;
        XPLMCommandRef command = nullptr;
        XPLMMenuCheck check = xplm_Menu_NoCheck;
        bool enabled = true;
        bool separator = false;
        std::uintptr_t submenu = 0;
        XPLMPluginID owner = XPLM_PLUGIN_XPLANE;
    };
    struct Menu {
        std::string name{};
        XPLMPluginID owner = XPLM_PLUGIN_XPLANE;
        XPLMMenuHandler_f handler = nullptr;
        void* menu_ref = nullptr;
        std::vector<Item> items{};
    };

    Menu* find(XPLMMenuID id) const;
    Item* item_at(XPLMMenuID id, int index) const;
    // The menu holding the item at `path` and the item's index.
    std::optional<std::pair<std::uintptr_t, std::size_t>> locate(std::string_view path) const;
    const Item* item_by_path(std::string_view path) const;
    std::uintptr_t add_menu(Menu menu);
    void destroy(std::uintptr_t id);
    void describe_menu(std::uintptr_t id, int depth, std::string& out) const;

    Host& host_;
    std::map<std::uintptr_t, std::unique_ptr<Menu>> menus_;
    // The menu bar, left to right.
    std::vector<std::uintptr_t> bar_;
    std::uintptr_t next_id_ = 1;
    std::uintptr_t plugins_menu_ = 0;
    std::uintptr_t aircraft_menu_ = 0;
};

} // namespace xphost
