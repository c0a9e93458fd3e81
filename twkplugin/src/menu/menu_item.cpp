// Attaching our menus to the host's menu tree and routing its clicks to the items.
#include "twkplugin/src/menu/menu_item.h"

#include "kolv/src/sim/services.h"
#include "kolv/src/xplog.h"

#include "kolv/src/guard.h"

namespace twk {

// Builds a menu of ours inside the host's menu tree and passes the host's clicks to the action or
// check object behind the item. Each action or check item is added with a pointer to its Item,
// which comes back to handler() as the item reference. count_ follows the host's numbering,
// separators and sub-menus included, so a new item's index is the count before it. The
// initialisers rely on declaration order: the parent's item must exist before create_menu()
// attaches to it.
HostMenu::HostMenu(const std::string& name, HostMenu* parent)
    : parent_id_(parent != nullptr ? parent->id_ : kolv::sim::services().plugins_menu()),
      parent_item_(kolv::sim::services().append_menu_item(parent_id_, name.c_str(), nullptr)),
      owns_parent_item_(parent == nullptr),
      id_(kolv::sim::services().create_menu(name.c_str(), parent_id_, parent_item_,
                                            &HostMenu::handler, this)) {
    if (parent != nullptr)
        ++parent->count_;
}

HostMenu::~HostMenu() {
    kolv::sim::Services& sim = kolv::sim::services();
    // Runs from the last to the first, since removing an item moves the later ones down: taking 0
    // first would turn 1 into 0.
    for (int i = count_ - 1; i >= 0; --i)
        sim.remove_menu_item(id_, i);
    sim.destroy_menu(id_);
    if (owns_parent_item_)
        sim.remove_menu_item(parent_id_, parent_item_);
}

void HostMenu::add_action(const std::string& label, std::unique_ptr<MenuAction> action) {
    auto item = std::make_unique<Item>(Item{this, count_, std::move(action), nullptr});
    kolv::sim::services().append_menu_item(id_, label.c_str(), item.get());
    kolv::sim::services().check_menu_item(id_, count_, kolv::sim::MenuCheck::None);
    items_.push_back(std::move(item));
    ++count_;
}

void HostMenu::add_check(const std::string& label, bool checked,
                         std::unique_ptr<CheckAction> action) {
    auto item = std::make_unique<Item>(Item{this, count_, nullptr, std::move(action)});
    kolv::sim::services().append_menu_item(id_, label.c_str(), item.get());
    items_.push_back(std::move(item));
    // Must come before the increment, while count_ is still the new item's index.
    set_checked(count_, checked);
    ++count_;
}

void HostMenu::add_separator() {
    kolv::sim::services().append_menu_separator(id_);
    ++count_;
}

void HostMenu::set_checked(int index, bool checked) {
    kolv::sim::services().check_menu_item(
        id_, index, checked ? kolv::sim::MenuCheck::Checked : kolv::sim::MenuCheck::Unchecked);
}

void HostMenu::handler(void*, void* item_ref) {
    kolv::guarded("a menu action", [&] {
        if (item_ref == nullptr)
            return;
        auto* item = static_cast<Item*>(item_ref);
        if (item->action) {
            item->action->click();
        } else if (item->check) {
            // The new state is the opposite of the host's mark, and a mark of None counts as
            // unchecked.
            const bool checked = kolv::sim::services().menu_item_check(
                                     item->menu->id_, item->index) != kolv::sim::MenuCheck::Checked;
            // The mark changes before check() runs, so an action that reads it sees the new state.
            item->menu->set_checked(item->index, checked);
            item->check->check(checked);
        }
    });
}

} // namespace twk
