// The widget utilities: building a dialog from a table, fixed layouts, bringing to front and
// giving the keyboard back on clicks.
#include "xphost/widgets/widget_utils.h"

#include "xphost/widgets/widget_tree.h"

namespace xpwidgets {

// Builds widgets row by row from a table and provides three message handlers for widget callbacks
// to call. The handlers return 0 for messages that do not concern them, so the caller can go on
// with its own handling, and act through the shared WidgetTree.
void create_widgets(const XPWidgetCreate_t* defs, int count, XPWidgetID param_parent,
                    XPWidgetID* widgets) {
    if (!defs || !widgets)
        return;
    for (int i = 0; i < count; ++i) {
        const XPWidgetCreate_t& d = defs[i];
        XPWidgetID container = nullptr;
        if (d.containerIndex == PARAM_PARENT)
            container = param_parent;
        else if (d.containerIndex >= 0 && d.containerIndex < i)
            container = widgets[d.containerIndex];
        widgets[i] = WidgetTree::instance().create({d.left, d.top, d.right, d.bottom},
                                                   d.visible != 0, d.descriptor, d.isRoot != 0,
                                                   container, nullptr, d.widgetClass);
    }
}

int fixed_layout(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, intptr_t p2) {
    // Reshape messages climb the chain, so the moves made below come back here with a child in p1.
    // Without this test each of them would move all the children again, without end.
    if (message != xpMsg_Reshape || reinterpret_cast<XPWidgetID>(p1) != widget || !p2)
        return 0;
    const auto& change = *reinterpret_cast<const XPWidgetGeometryChange_t*>(p2);
    WidgetTree& tree = WidgetTree::instance();
    for (int i = tree.count_children(widget) - 1; i >= 0; --i)
        tree.move_by(tree.nth_child(widget, i), change.dx, change.dy, false);
    return 1;
}

int select_if_needed(XPWidgetMessage message, XPWidgetID widget, bool eat_click) {
    WidgetTree& tree = WidgetTree::instance();
    if (message != xpMsg_MouseDown || tree.is_in_front(widget))
        return 0;
    tree.bring_to_front(widget);
    return eat_click ? 1 : 0;
}

int defocus_keyboard(XPWidgetMessage message, XPWidgetID widget, bool eat_click) {
    WidgetTree& tree = WidgetTree::instance();
    if (message != xpMsg_MouseDown || !tree.focus() || tree.focus() == widget)
        return 0;
    tree.set_focus(nullptr);
    return eat_click ? 1 : 0;
}

} // namespace xpwidgets
