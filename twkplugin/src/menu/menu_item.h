// Menu items as the host sees them: actions, check items, separators and sub-menus.
#pragma once

#include "kolv/src/sim/sim.h"

#include <memory>
#include <string>
#include <vector>

namespace twk {

class TWKPlugin;

// An item that does something when clicked.
class MenuAction {
public:
    virtual ~MenuAction() = default;
    virtual void click() = 0;
};

// An item with a check mark; the handler toggles the mark and reports the new state.
class CheckAction {
public:
    virtual ~CheckAction() = default;
    virtual void check(bool checked) = 0;
};

// One menu of ours attached to the host under an item of its own: in the host's Plugins menu, or
// in another menu of ours for a sub-menu. Items keep stable addresses, which the host hands back
// to the handler as item references.
class HostMenu {
public:
    HostMenu(const std::string& name, HostMenu* parent);
    ~HostMenu();
    HostMenu(const HostMenu&) = delete;
    HostMenu& operator=(const HostMenu&) = delete;

    void add_action(const std::string& label, std::unique_ptr<MenuAction> action);
    void add_check(const std::string& label, bool checked, std::unique_ptr<CheckAction> action);
    void add_separator();
    void set_checked(int index, bool checked);

    kolv::sim::MenuId id() const { return id_; }

private:
    struct Item {
        HostMenu* menu;
        int index;
        std::unique_ptr<MenuAction> action;
        std::unique_ptr<CheckAction> check;
    };
    static void handler(void* menu_ref, void* item_ref);

    // The Plugins menu's item is ours to remove; a sub-menu's item goes with its parent menu.
    kolv::sim::MenuId parent_id_;
    int parent_item_;
    bool owns_parent_item_;
    kolv::sim::MenuId id_;
    int count_ = 0;
    std::vector<std::unique_ptr<Item>> items_;
};

} // namespace twk
