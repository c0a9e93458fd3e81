// Attaching our menus to the host's menu tree and routing its clicks to the items.
#include "twkplugin/src/menu/menu_item.h"

#include "kolv/src/xplog.h"

#include "kolv/src/guard.h"

namespace twk {

// The members are initialised in declaration order and each needs the one before: the parent's id
// to append the item, then both to create the menu under that item. The host keeps `this` as the
// menu reference, so the object must stay at its address.
HostMenu::HostMenu(const std::string& name, HostMenu* parent)
    : parent_id_(parent != nullptr ? parent->id_ : XPLMFindPluginsMenu()),
      parent_item_(XPLMAppendMenuItem(parent_id_, name.c_str(), nullptr, 0)),
      owns_parent_item_(parent == nullptr),
      id_(XPLMCreateMenu(name.c_str(), parent_id_, parent_item_, &HostMenu::handler, this)) {
    // The new item takes a place in the parent, so the parent's count has to include it, or every
    // index given out there afterwards would be one too low.
    if (parent != nullptr)
        ++parent->count_;
}

HostMenu::~HostMenu() {
    // Removed from last to first, since taking out an earlier item would shift the indices of
    // those after it.
    for (int i = count_ - 1; i >= 0; --i)
        XPLMRemoveMenuItem(id_, i);
    XPLMDestroyMenu(id_);
    if (owns_parent_item_)
        XPLMRemoveMenuItem(parent_id_, parent_item_);
}

void HostMenu::add_action(const std::string& label, std::unique_ptr<MenuAction> action) {
    auto item = std::make_unique<Item>(Item{this, count_, std::move(action), nullptr});
    // The host keeps this raw pointer. It stays valid when items_ grows, because growth moves the
    // owning pointers and not the items.
    XPLMAppendMenuItem(id_, label.c_str(), item.get(), 0);
    XPLMCheckMenuItem(id_, count_, xplm_Menu_NoCheck);
    items_.push_back(std::move(item));
    ++count_;
}

void HostMenu::add_check(const std::string& label, bool checked,
                         std::unique_ptr<CheckAction> action) {
    auto item = std::make_unique<Item>(Item{this, count_, nullptr, std::move(action)});
    XPLMAppendMenuItem(id_, label.c_str(), item.get(), 0);
    items_.push_back(std::move(item));
    set_checked(count_, checked);
    ++count_;
}

void HostMenu::add_separator() {
    XPLMAppendMenuSeparator(id_);
    ++count_;
}

void HostMenu::set_checked(int index, bool checked) {
    XPLMCheckMenuItem(id_, index, checked ? xplm_Menu_Checked : xplm_Menu_Unchecked);
}

void HostMenu::handler(void*, void* item_ref) {
    kolv::guarded("a menu action", [&] {
        if (item_ref == nullptr)
            return;
        auto* item = static_cast<Item*>(item_ref);
        if (item->action) {
            item->action->click();
        } else if (item->check) {
            // The host's mark is the only record of the state. Both NoCheck and Unchecked turn
            // into checked.
            XPLMMenuCheck state = xplm_Menu_NoCheck;
            XPLMCheckMenuItemState(item->menu->id_, item->index, &state);
            const bool checked = state != xplm_Menu_Checked;
            item->menu->set_checked(item->index, checked);
            item->check->check(checked);
        }
    });
}

} // namespace twk
