// The host's menu bar: the Plugins menu tree, plug-in menus and items, clicks by path.
#include "xphost/src/desktop/menus.h"

#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/plugin_callback.h"

#include <algorithm>

namespace xphost {

namespace {

// Stores menus in a map by serial id and links them into a tree: an item's submenu holds the id of
// the menu it opens, and bar_ lists the top level. Plug-ins hold ids in pointer form, and the
// methods look them up again on each call, so a handle to a destroyed menu finds nothing. A click
// resolves a path of names to an item, then runs the item's command or the menu's handler. Walking
// the tree relies on each nonzero link naming a live menu, which destroy maintains.
std::uintptr_t raw_id(XPLMMenuID id) {
    return reinterpret_cast<std::uintptr_t>(id);
}
XPLMMenuID menu_id(std::uintptr_t id) {
    return reinterpret_cast<XPLMMenuID>(id);
}
std::string text_or_empty(const char* text) {
    return text ? text : "";
}

// Splits "a/b/c" into its names; empty names (from "//" or a trailing '/') are kept so that
// they fail to match rather than silently matching a shorter path.
std::vector<std::string_view> split_path(std::string_view path) {
    // "a//b" gives "a", an empty name and "b". The result has at least one entry even for an empty
    // path, so locate may read names[0] unchecked.
    std::vector<std::string_view> parts;
    for (;;) {
        auto slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            return parts;
        path.remove_prefix(slash + 1);
    }
}

} // namespace

Menus::Menus(Host& host) : host_(host) {
    // Both built-in menus exist from the start and destroy refuses to remove them, so their ids
    // stay valid for the object's whole life.
    plugins_menu_ = add_menu({.name = "Plugins"});
    aircraft_menu_ = add_menu({.name = "Aircraft"});
    bar_ = {aircraft_menu_, plugins_menu_};
}

Menus::~Menus() = default;

std::uintptr_t Menus::add_menu(Menu menu) {
    auto id = next_id_++;
    menus_.emplace(id, std::make_unique<Menu>(std::move(menu)));
    return id;
}

Menus::Menu* Menus::find(XPLMMenuID id) const {
    auto it = menus_.find(raw_id(id));
    return it == menus_.end() ? nullptr : it->second.get();
}

// The pointer goes straight into the menu's item vector, so adding or removing items there can
// invalidate it.
Menus::Item* Menus::item_at(XPLMMenuID id, int index) const {
    Menu* menu = find(id);
    if (!menu || index < 0 || static_cast<std::size_t>(index) >= menu->items.size())
        return nullptr;
    return &menu->items[static_cast<std::size_t>(index)];
}

XPLMMenuID Menus::find_plugins_menu() const {
    return menu_id(plugins_menu_);
}

XPLMMenuID Menus::find_aircraft_menu() const {
    return menu_id(aircraft_menu_);
}

XPLMMenuID Menus::create_menu(const char* name, XPLMMenuID parent, int parent_item,
                              XPLMMenuHandler_f handler, void* menu_ref) {
    Item* opener = nullptr;
    // A null parent puts the menu on the bar. Otherwise the parent item must exist and not be a
    // separator; an unknown parent menu is refused in the same way.
    if (parent) {
        opener = item_at(parent, parent_item);
        if (!opener || opener->separator) {
            host_.log("xphost: XPLMCreateMenu with no item " + std::to_string(parent_item) +
                      " in its parent menu");
            return nullptr;
        }
    }
    // The opener pointer survives this, because adding a menu touches no item vector and each Menu
    // has its own allocation.
    auto id = add_menu({.name = text_or_empty(name),
                        .owner = host_.current_plugin(),
                        .handler = handler,
                        .menu_ref = menu_ref});
    if (opener)
        opener->submenu = id;
    else
        bar_.push_back(id);
    return menu_id(id);
}

void Menus::destroy(std::uintptr_t id) {
    auto it = menus_.find(id);
    // Ids without a menu end here, including the 0 of an item that opens nothing, so the recursion
    // below needs no check of its own.
    if (it == menus_.end() || id == plugins_menu_ || id == aircraft_menu_)
        return;
    // Taken out of the map before the recursion, so the items can still be read while a link back
    // to this menu finds nothing and stops.
    auto doomed = std::move(it->second);
    menus_.erase(it);
    std::erase(bar_, id);
    // Clears the links to this menu; locate and describe_menu use at(), which would throw on an id
    // that is gone.
    for (auto& [other_id, menu] : menus_)
        for (Item& item : menu->items)
            if (item.submenu == id)
                item.submenu = 0;
    for (const Item& item : doomed->items)
        destroy(item.submenu);
}

void Menus::destroy_menu(XPLMMenuID menu) {
    destroy(raw_id(menu));
}

void Menus::clear_all_items(XPLMMenuID menu) {
    // Only the items go. Menus they opened stay in the map, and their handles keep working.
    if (Menu* m = find(menu))
        m->items.clear();
}

int Menus::append_item(XPLMMenuID menu, const char* name, void* item_ref) {
    Menu* m = find(menu);
    if (!m)
        return -1;
    m->items.push_back(
        {.name = text_or_empty(name), .item_ref = item_ref, .owner = host_.current_plugin()});
    // The index is the position at this moment; removing an earlier item lowers it by one.
    return static_cast<int>(m->items.size()) - 1;
}

int Menus::append_item_with_command(XPLMMenuID menu, const char* name, XPLMCommandRef command) {
    // For an unknown menu this is -1, which item_at rejects, so -1 is returned with no separate
    // check.
    int index = append_item(menu, name, nullptr);
    if (Item* item = item_at(menu, index))
        item->command = command;
    return index;
}

void Menus::append_separator(XPLMMenuID menu) {
    // A separator takes up an index too: after item 0 and a separator, the next item is 2.
    if (Menu* m = find(menu))
        m->items.push_back({.separator = true, .owner = host_.current_plugin()});
}

void Menus::set_item_name(XPLMMenuID menu, int index, const char* name) {
    if (Item* item = item_at(menu, index))
        item->name = text_or_empty(name);
}

void Menus::check_item(XPLMMenuID menu, int index, XPLMMenuCheck check) {
    if (Item* item = item_at(menu, index))
        item->check = check;
}

void Menus::check_item_state(XPLMMenuID menu, int index, XPLMMenuCheck* out_check) const {
    if (!out_check)
        return;
    // A missing item answers xplm_Menu_NoCheck, so the output is set whenever the pointer is
    // given.
    const Item* item = item_at(menu, index);
    *out_check = item ? item->check : xplm_Menu_NoCheck;
}

void Menus::enable_item(XPLMMenuID menu, int index, int enabled) {
    if (Item* item = item_at(menu, index))
        item->enabled = enabled != 0;
}

void Menus::remove_item(XPLMMenuID menu, int index) {
    Menu* m = find(menu);
    // item_at has checked the range, which keeps the iterator arithmetic inside the vector.
    if (m && item_at(menu, index))
        m->items.erase(m->items.begin() + index);
}

std::optional<std::pair<std::uintptr_t, std::size_t>> Menus::locate(std::string_view path) const {
    auto names = split_path(path);
    auto find_in = [this](std::uintptr_t menu,
                          std::string_view name) -> std::optional<std::size_t> {
        const auto& items = menus_.at(menu)->items;
        // Names must match exactly, and the first of several equal names wins.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (!items[i].separator && items[i].name == name)
                return i;
        return std::nullopt;
    };
    std::uintptr_t menu = plugins_menu_;
    std::size_t first = 0;
    // The Plugins menu is tried first: "Tool/Show" starts there if it has an item "Tool".
    // "Plugins/Tool/Show" normally does not match there, so the bar supplies the menu and the
    // search goes on from the second name.
    if (!find_in(menu, names[0])) {
        // Not in the Plugins menu: the path may start with a menu-bar menu's name.
        auto bar = std::find_if(bar_.begin(), bar_.end(),
                                [&](std::uintptr_t id) { return menus_.at(id)->name == names[0]; });
        // A bar menu's name alone is a menu and not an item, so a second name is required.
        if (bar == bar_.end() || names.size() < 2)
            return std::nullopt;
        menu = *bar;
        first = 1;
    }
    // Needs no end condition, as the last name either returns its item or fails. Each earlier name
    // must open a sub-menu to go on.
    for (std::size_t i = first;; ++i) {
        auto index = find_in(menu, names[i]);
        if (!index)
            return std::nullopt;
        if (i + 1 == names.size())
            return std::pair{menu, *index};
        menu = menus_.at(menu)->items[*index].submenu;
        if (!menu)
            return std::nullopt;
    }
}

const Menus::Item* Menus::item_by_path(std::string_view path) const {
    auto at = locate(path);
    return at ? &menus_.at(at->first)->items[at->second] : nullptr;
}

// An empty result means the click was carried out; otherwise the text gives the reason it was not.
std::string Menus::click(std::string_view path) {
    auto at = locate(path);
    if (!at)
        return "no menu item " + std::string(path);
    const Menu& menu = *menus_.at(at->first);
    const Item& item = menu.items[at->second];
    if (!item.enabled)
        return "menu item " + std::string(path) + " is disabled";
    if (item.submenu)
        return "menu item " + std::string(path) + " opens a sub-menu";
    // Copies: the handler may rebuild or destroy this very menu.
    if (XPLMCommandRef command = item.command) {
        // An item with a command runs just that; the menu's handler is not called.
        host_.commands().once(command);
        return {};
    }
    auto handler = menu.handler;
    void* menu_ref = menu.menu_ref;
    void* item_ref = item.item_ref;
    // Runs as the menu's owner, who supplied the handler, even if another plug-in added the item.
    // Without a handler the click does nothing and still succeeds.
    if (handler)
        call_plugin(host_, menu.owner, "menu handler", [&] { handler(menu_ref, item_ref); });
    return {};
}

std::optional<XPLMMenuCheck> Menus::check_state(std::string_view path) const {
    const Item* item = item_by_path(path);
    // No value means there is no such item, which differs from an item whose state is
    // xplm_Menu_NoCheck.
    return item ? std::optional(item->check) : std::nullopt;
}

void Menus::describe_menu(std::uintptr_t id, int depth, std::string& out) const {
    for (const Item& item : menus_.at(id)->items) {
        // Two spaces per level: a checked, disabled item "Show" directly in a bar menu appears as
        // "  [x] Show (disabled)".
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        if (item.separator) {
            out += "----\n";
            continue;
        }
        if (item.check == xplm_Menu_Checked)
            out += "[x] ";
        else if (item.check == xplm_Menu_Unchecked)
            out += "[ ] ";
        out += item.name;
        if (!item.enabled)
            out += " (disabled)";
        out += '\n';
        if (item.submenu)
            describe_menu(item.submenu, depth + 1, out);
    }
}

std::string Menus::describe() const {
    std::string out;
    for (auto id : bar_) {
        out += menus_.at(id)->name + '\n';
        describe_menu(id, 1, out);
    }
    return out;
}

int Menus::drop_plugin(XPLMPluginID id) {
    // Ids are gathered first because destroy erases from the map, which must not happen while
    // looping over it.
    std::vector<std::uintptr_t> doomed;
    for (const auto& [menu_id, menu] : menus_)
        if (menu->owner == id)
            doomed.push_back(menu_id);
    // A menu may already have gone with its parent; destroy then returns at once, and the menu
    // still counts.
    for (auto menu : doomed)
        destroy(menu);
    std::size_t items = 0;
    // What remains are the plug-in's items in menus that survive, such as the built-in ones.
    for (auto& [menu_id, menu] : menus_)
        items += std::erase_if(menu->items, [id](const Item& item) { return item.owner == id; });
    return static_cast<int>(doomed.size() + items);
}

} // namespace xphost
